package android.content;

import android.net.Uri;
import android.os.Parcelable;
import com.quindrel.test.Calls;
import java.util.Map;
import java.util.TreeMap;

/** Stand-in of Android's intent with the members the game uses; every call is recorded. */
public class Intent implements Parcelable {
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String ACTION_VIEW = "android.intent.action.VIEW";
    public static final String ACTION_CHOOSER = "android.intent.action.CHOOSER";
    public static final String EXTRA_STREAM = "android.intent.extra.STREAM";
    public static final String EXTRA_TEXT = "android.intent.extra.TEXT";
    public static final String EXTRA_SUBJECT = "android.intent.extra.SUBJECT";
    public static final String EXTRA_INTENT = "android.intent.extra.INTENT";
    public static final String EXTRA_TITLE = "android.intent.extra.TITLE";
    public static final int FLAG_GRANT_READ_URI_PERMISSION = 0x00000001;

    private String action;
    private String type;
    private String pkg;
    private Uri data;
    private int flags;
    private final Map<String, Object> extras = new TreeMap<>();

    public Intent() {
        Calls.record(this, "<init>");
    }

    public Intent(String action) {
        Calls.record(this, "<init>", action);
        this.action = action;
    }

    public Intent(String action, Uri uri) {
        Calls.record(this, "<init>", action, uri);
        this.action = action;
        this.data = uri;
    }

    public Intent(Intent other) {
        Calls.record(this, "<init>", other);
        action = other.action;
        type = other.type;
        pkg = other.pkg;
        data = other.data;
        flags = other.flags;
        extras.putAll(other.extras);
    }

    private Intent(String action, boolean unrecorded) {
        this.action = action;
    }

    public static Intent createChooser(Intent target, CharSequence title) {
        Calls.recordStatic("android.content.Intent", "createChooser", target, title);
        Intent chooser = new Intent(ACTION_CHOOSER, true);
        chooser.extras.put(EXTRA_INTENT, target);
        if (title != null) chooser.extras.put(EXTRA_TITLE, title);
        return chooser;
    }

    public Intent setAction(String action) {
        Calls.record(this, "setAction", action);
        this.action = action;
        return this;
    }

    public Intent setType(String type) {
        Calls.record(this, "setType", type);
        this.type = type;
        return this;
    }

    public Intent setPackage(String pkg) {
        Calls.record(this, "setPackage", pkg);
        this.pkg = pkg;
        return this;
    }

    public Intent setData(Uri data) {
        Calls.record(this, "setData", data);
        this.data = data;
        return this;
    }

    public Intent addFlags(int flags) {
        Calls.record(this, "addFlags", flags);
        this.flags |= flags;
        return this;
    }

    public Intent putExtra(String name, String value) {
        Calls.record(this, "putExtra", name, value);
        extras.put(name, value);
        return this;
    }

    public Intent putExtra(String name, CharSequence value) {
        Calls.record(this, "putExtra", name, value);
        extras.put(name, value);
        return this;
    }

    public Intent putExtra(String name, Parcelable value) {
        Calls.record(this, "putExtra", name, value);
        extras.put(name, value);
        return this;
    }

    public Intent putExtra(String name, int value) {
        Calls.record(this, "putExtra", name, value);
        extras.put(name, value);
        return this;
    }

    public Intent putExtra(String name, boolean value) {
        Calls.record(this, "putExtra", name, value);
        extras.put(name, value);
        return this;
    }

    public String getAction() {
        return action;
    }

    public Uri getData() {
        return data;
    }

    public String getPackage() {
        return pkg;
    }

    public int getFlags() {
        return flags;
    }

    @Override
    public String toString() {
        StringBuilder b = new StringBuilder("{act=").append(action);
        if (data != null) b.append(" dat=").append(data);
        if (type != null) b.append(" typ=").append(type);
        if (pkg != null) b.append(" pkg=").append(pkg);
        if (flags != 0) b.append(" flg=0x").append(Integer.toHexString(flags));
        if (!extras.isEmpty()) b.append(" extras=").append(extras);
        return b.append('}').toString();
    }
}
