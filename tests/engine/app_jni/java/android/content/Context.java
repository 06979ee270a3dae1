package android.content;

/** Stand-in of the application environment the activity and the file provider use. */
public abstract class Context {
    public abstract String getPackageName();

    public abstract void startActivity(Intent intent);
}
