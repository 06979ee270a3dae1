package android.os;

/** Stand-in: what an intent extra may carry. */
public interface Parcelable {}
