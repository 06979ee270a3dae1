package com.quindrel.test;

/** Static members the bridge's own tests call: strings, overloads, exceptions, identities. */
public final class Echo {
    /** "🔫 ✓ é": a character beyond the Basic Multilingual Plane, one inside it, one Latin. */
    public static final String TEXT = "\uD83D\uDD2B \u2713 \u00E9";
    public static int number = 42;
    public static boolean flag = true;
    public static Object nothing = null;
    public int notStatic = 1;
    private static int counted;

    private Echo() {}

    public static String text() {
        return TEXT;
    }

    public static boolean isText(String s) {
        return TEXT.equals(s);
    }

    public static String echo(String s) {
        return s;
    }

    public static int length(String s) {
        return s.length();
    }

    public static String kind(String s) {
        return "String";
    }

    public static String kind(CharSequence s) {
        return "CharSequence";
    }

    public static String kind(Object o) {
        return "Object";
    }

    public static String kind(int i) {
        return "int";
    }

    public static String kind(boolean b) {
        return "boolean";
    }

    public static String pair(int i, boolean b) {
        return i + "/" + b;
    }

    public static long big() {
        return 1L << 40;
    }

    public static Object same(Object o) {
        return o;
    }

    public static Object fresh() {
        return new Object();
    }

    public static Object notAString() {
        return Integer.valueOf(7);
    }

    public static void fail(String message) {
        throw new IllegalStateException(message);
    }

    /** Counts its calls; every `every`-th one throws. */
    public static int count(String s, int every) {
        ++counted;
        if (every > 0 && counted % every == 0)
            throw new IllegalArgumentException("call " + counted + " refused: " + s);
        return counted;
    }

    /** Starts the count again, so that a test repeated in the same JVM sees the same calls. */
    public static void resetCount() {
        counted = 0;
    }
}
