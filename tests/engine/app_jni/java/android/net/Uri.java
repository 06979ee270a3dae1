package android.net;

import android.os.Parcelable;
import com.quindrel.test.Calls;

/** Stand-in of Android's URI: parse gives a hidden subclass, as on Android. */
public abstract class Uri implements Parcelable {
    public static Uri parse(String uriString) {
        Calls.recordStatic("android.net.Uri", "parse", uriString);
        return new StringUri(uriString);
    }

    public abstract String getScheme();

    private static final class StringUri extends Uri {
        private final String text;

        StringUri(String text) {
            this.text = text;
        }

        @Override
        public String getScheme() {
            int colon = text.indexOf(':');
            return colon < 0 ? null : text.substring(0, colon);
        }

        @Override
        public String toString() {
            return text;
        }
    }
}
