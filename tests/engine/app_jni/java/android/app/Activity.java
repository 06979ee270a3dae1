package android.app;

import android.content.ActivityNotFoundException;
import android.content.Context;
import android.content.Intent;
import android.os.Bundle;
import com.quindrel.test.Calls;

/** Stand-in of Android's activity: records what it is asked, runs UI work at once. */
public class Activity extends Context {
    protected void onCreate(Bundle savedInstanceState) {}

    protected void onDestroy() {}

    @Override
    public String getPackageName() {
        return "com.quindrel.guns";
    }

    @Override
    public Object getSystemService(String name) {
        return VIBRATOR_SERVICE.equals(name) ? new android.os.Vibrator() : null;
    }

    @Override
    public void startActivity(Intent intent) {
        Calls.record(this, "startActivity", intent);
        String scheme = intent.getData() == null ? null : intent.getData().getScheme();
        if (Calls.refuses(scheme, intent.getPackage()))
            throw new ActivityNotFoundException("No Activity found to handle Intent " + intent);
        Calls.started(intent.toString());
    }

    public final void runOnUiThread(Runnable action) {
        Calls.record(this, "runOnUiThread", action);
        action.run();
    }
}
