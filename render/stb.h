// stb_image (PNG only) and stb_image_resize; their code is built once, in render/stb_impl.c.
#pragma once

#define STBI_ONLY_PNG
#include <stb_image.h>
#include <stb_image_resize.h>
