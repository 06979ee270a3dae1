// stb's image code, compiled in where no libstb is linked (the web build); its font code is
// engine/ui/font.cpp's.
#define STB_IMAGE_IMPLEMENTATION
// PNG only: every picture of the game is one (make_art.py writes them).
#define STBI_ONLY_PNG
#include <stb_image.h>
