// stb_vorbis's decoder, compiled in where no libstb is linked (the web build).
#include <stb_vorbis.h>
