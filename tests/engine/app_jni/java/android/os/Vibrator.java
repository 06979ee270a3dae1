package android.os;

import com.quindrel.test.Calls;

/** Stand-in of the system's vibrator: records each vibration. */
public class Vibrator {
    public boolean hasVibrator() {
        return true;
    }

    public void vibrate(long milliseconds) {
        Calls.record(this, "vibrate", (int) milliseconds);
    }
}
