package android.widget;

import android.content.Context;
import com.quindrel.test.Calls;

/** Stand-in of Android's toast. */
public class Toast {
    public static final int LENGTH_SHORT = 0;
    public static final int LENGTH_LONG = 1;

    public static Toast makeText(Context context, CharSequence text, int duration) {
        Calls.recordStatic("android.widget.Toast", "makeText", context, text, duration);
        return new Toast();
    }

    public void show() {
        Calls.record(this, "show");
    }
}
