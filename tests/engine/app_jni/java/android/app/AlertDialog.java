package android.app;

import android.content.Context;
import android.content.DialogInterface;
import com.quindrel.test.Calls;

/** Stand-in of Android's alert dialog and its builder. */
public class AlertDialog implements DialogInterface {
    public static class Builder {
        public Builder(Context context) {
            Calls.record(this, "<init>", context);
        }

        public Builder setMessage(CharSequence message) {
            Calls.record(this, "setMessage", message);
            return this;
        }

        public Builder setPositiveButton(CharSequence text, DialogInterface.OnClickListener listener) {
            Calls.record(this, "setPositiveButton", text, listener);
            return this;
        }

        public AlertDialog show() {
            Calls.record(this, "show");
            return new AlertDialog();
        }
    }
}
