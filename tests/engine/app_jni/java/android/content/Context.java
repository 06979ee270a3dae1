package android.content;

/** Stand-in of the application environment the activity and the file provider use. */
public abstract class Context {
    public static final String VIBRATOR_SERVICE = "vibrator";

    public abstract String getPackageName();

    public abstract Object getSystemService(String name);

    public abstract void startActivity(Intent intent);
}
