package android.content;

/** Stand-in: a dialog's button listener. */
public interface DialogInterface {
    interface OnClickListener {
        void onClick(DialogInterface dialog, int which);
    }
}
