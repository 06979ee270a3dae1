package org.libsdl.app;

import android.app.Activity;
import android.os.Bundle;

/** Stand-in of SDL's activity, which the player activity extends. */
public class SDLActivity extends Activity {
    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
    }

    @Override
    protected void onDestroy() {
        super.onDestroy();
    }
}
