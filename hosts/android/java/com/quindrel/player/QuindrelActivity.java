package com.quindrel.player;

import android.app.AlertDialog;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.os.Bundle;
import android.os.Vibrator;
import android.widget.Toast;
import org.libsdl.app.SDLActivity;

/**
 * The player activity: SDL's activity plus the plugin methods that game code calls by name through
 * the engine's JNI bridge. Those calls come on SDL's native thread, so whatever touches views is
 * posted to the UI thread.
 */
public class QuindrelActivity extends SDLActivity {
    /** The running activity, which the bridge reads as the host activity; null when none runs. */
    public static volatile QuindrelActivity currentActivity;

    static final String STORE_PAGE = "market://details?id=";
    static final String FACEBOOK_APP = "com.facebook.katana";
    static final String TWITTER_APP = "com.twitter.android";

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        currentActivity = this;
    }

    @Override
    protected void onDestroy() {
        if (currentActivity == this) currentActivity = null;
        super.onDestroy();
    }

    /** Shares the app's store page with the network's app, or through the share sheet without it. */
    public void shareOnFacebook() {
        shareWith(FACEBOOK_APP);
    }

    public void shareOnTwitter() {
        shareWith(TWITTER_APP);
    }

    /** Shows the text as a short toast. */
    public void makeToast(final String text) {
        runOnUiThread(() -> Toast.makeText(this, text, Toast.LENGTH_SHORT).show());
    }

    /** Shows the message in an alert with one button that closes it. */
    public void alert(final String message) {
        runOnUiThread(() -> new AlertDialog.Builder(this)
                                .setMessage(message)
                                .setPositiveButton("OK", null)
                                .show());
    }

    /**
     * A short vibration, for a shot while the vibration option is on. Needs the permission
     * android.permission.VIBRATE in the manifest; a phone without a vibrator ignores it.
     */
    public void vibrate(int milliseconds) {
        Vibrator vibrator = (Vibrator) getSystemService(VIBRATOR_SERVICE);
        if (vibrator != null && vibrator.hasVibrator()) vibrator.vibrate(milliseconds);
    }

    /** Opens the share sheet with the message as the shared text and the subject. */
    public void openShareIntent(String message, String subject) {
        Intent send = new Intent(Intent.ACTION_SEND);
        send.setType("text/plain");
        send.putExtra(Intent.EXTRA_TEXT, message);
        send.putExtra(Intent.EXTRA_SUBJECT, subject);
        startActivity(Intent.createChooser(send, null));
    }

    private void shareWith(String appPackage) {
        Intent send = new Intent(Intent.ACTION_SEND);
        send.setType("text/plain");
        send.putExtra(Intent.EXTRA_TEXT, STORE_PAGE + getPackageName());
        send.setPackage(appPackage);
        try {
            startActivity(send);
        } catch (ActivityNotFoundException notInstalled) {
            send.setPackage(null);
            startActivity(Intent.createChooser(send, null));
        }
    }
}
