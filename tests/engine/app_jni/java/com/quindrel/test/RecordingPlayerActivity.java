package com.quindrel.test;

import com.quindrel.player.QuindrelActivity;

/** The player activity with every plugin call recorded before it runs. */
public class RecordingPlayerActivity extends QuindrelActivity {
    public static RecordingPlayerActivity launch() {
        RecordingPlayerActivity a = new RecordingPlayerActivity();
        a.onCreate(null);
        return a;
    }

    public static void finishCurrent() {
        if (currentActivity instanceof RecordingPlayerActivity running) running.onDestroy();
    }

    @Override
    public void shareOnFacebook() {
        Calls.record(this, "shareOnFacebook");
        super.shareOnFacebook();
    }

    @Override
    public void shareOnTwitter() {
        Calls.record(this, "shareOnTwitter");
        super.shareOnTwitter();
    }

    @Override
    public void makeToast(String text) {
        Calls.record(this, "makeToast", text);
        super.makeToast(text);
    }

    @Override
    public void alert(String message) {
        Calls.record(this, "alert", message);
        super.alert(message);
    }

    @Override
    public void openShareIntent(String message, String subject) {
        Calls.record(this, "openShareIntent", message, subject);
        super.openShareIntent(message, subject);
    }

    @Override
    public void vibrate(int milliseconds) {
        Calls.record(this, "vibrate", milliseconds);
        super.vibrate(milliseconds);
    }
}
