package androidx.core.content;

import android.content.Context;
import android.net.Uri;
import com.quindrel.test.Calls;
import java.io.File;

/** Stand-in of the support library's file provider: content URIs for the app's own files. */
public class FileProvider {
    public static Uri getUriForFile(Context context, String authority, File file) {
        Calls.recordStatic("androidx.core.content.FileProvider", "getUriForFile", context,
                authority, file);
        if (!authority.equals(context.getPackageName() + ".fileprovider"))
            throw new IllegalArgumentException("Unknown authority " + authority);
        return Uri.parse("content://" + authority + "/shots/" + file.getName());
    }
}
