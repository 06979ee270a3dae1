package com.quindrel.test;

import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * What the stand-ins received, in order, one call a line: calls that came straight from native
 * code (the bridge) as they are, calls made by Java code indented by two spaces. Also what the
 * stand-in activity started, and which links it refuses as a phone without the right app would.
 */
public final class Calls {
    private static final List<String> log = new ArrayList<>();
    private static final List<String> started = new ArrayList<>();
    static final Set<String> refusedSchemes = new HashSet<>();
    static final Set<String> refusedPackages = new HashSet<>();

    private static boolean quiet;

    private Calls() {}

    /** Records nothing from now on (for benchmarks, whose millions of calls would fill the log). */
    public static void quiet() {
        quiet = true;
    }

    public static void record(Object self, String member, Object... args) {
        add(publicName(self.getClass()), member, args);
    }

    public static void recordStatic(String cls, String member, Object... args) {
        add(cls, member, args);
    }

    private static void add(String cls, String member, Object[] args) {
        if (quiet) return;
        // Frames: add, record, the stand-in's member, then its Java caller if there is one.
        boolean fromNative = new Throwable().getStackTrace().length <= 3;
        StringBuilder b = new StringBuilder(fromNative ? "" : "  ");
        b.append(cls).append('.').append(member).append('(');
        for (int i = 0; i < args.length; ++i) b.append(i > 0 ? ", " : "").append(describe(args[i]));
        log.add(b.append(')').toString());
    }

    static String describe(Object o) {
        if (o == null) return "null";
        if (o instanceof CharSequence) return "\"" + o + "\"";
        if (o instanceof Integer || o instanceof Boolean) return o.toString();
        if (o instanceof Runnable) return "java.lang.Runnable";
        return publicName(o.getClass());
    }

    /** The class as game code names it: a public one that is not a test's. */
    public static String publicName(Class<?> c) {
        while (!Modifier.isPublic(c.getModifiers()) || c.getName().startsWith("com.quindrel.test."))
            c = c.getSuperclass();
        return c.getName();
    }

    public static void started(String what) {
        if (!quiet) started.add(what);
    }

    public static boolean refuses(String scheme, String pkg) {
        return (scheme != null && refusedSchemes.contains(scheme))
                || (pkg != null && refusedPackages.contains(pkg));
    }

    /** Links of this scheme find no app (no store app on the phone). */
    public static void refuseScheme(String scheme) {
        refusedSchemes.add(scheme);
    }

    /** Intents for this app find none (the app is not installed). */
    public static void refusePackage(String pkg) {
        refusedPackages.add(pkg);
    }

    /** The calls since the last take, one a line. */
    public static String take() {
        String s = String.join("\n", log);
        log.clear();
        return s;
    }

    /** The intents started since the last take, one a line. */
    public static String takeStarted() {
        String s = String.join("\n", started);
        started.clear();
        return s;
    }

    public static void reset() {
        log.clear();
        started.clear();
        refusedSchemes.clear();
        refusedPackages.clear();
    }
}
