/*
 * Reads one PNG into RGBA rows through a DevIL image of its own, which is deleted whether or not
 * decoding worked. The caller's image is written only after every step has succeeded.
 */
#include "render/small_image.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include "render/file_lookup.h"
#include "render/image_decoder.h"
#include "render/image_load.h"

bool ReadSmallPng(const std::string& name, int maxSide, sRgbaImage& image) {
    std::string bytes;
    if (!ReadImageFile(FindFileIgnoringCase(name), maxSide, bytes)) return false;

    // The same checks and load as the texture cache's, with the icon's own size limit.
    InitImageLibrary();
    ILuint id = 0;
    ilGenImages(1, &id);
    ilBindImage(id);
    // DecodeImage may leave RGB, while the copy below counts four bytes a pixel, hence the second
    // conversion.
    bool ok = DecodeImage(ImageFormat::kPng, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                          maxSide) &&
              ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE;
    // Rows stored bottom first are turned over, as sRgbaImage promises the top row first.
    if (ok && ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT) ok = iluFlipImage() == IL_TRUE;
    if (ok) {
        image.width = ilGetInteger(IL_IMAGE_WIDTH);
        image.height = ilGetInteger(IL_IMAGE_HEIGHT);
        const unsigned char* data = ilGetData();
        image.pixels.assign(data, data + static_cast<size_t>(image.width) * image.height * 4);
    }
    ilBindImage(0);
    ilDeleteImages(1, &id);
    return ok;
}
