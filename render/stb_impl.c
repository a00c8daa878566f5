/* The code of the stb libraries the web build decodes with (Debian's libstb-dev headers). */
#define STBI_ONLY_PNG
#define STBI_NO_LINEAR
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>
