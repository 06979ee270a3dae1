package android.os;

/** Stand-in: saved instance state. */
public final class Bundle {}
