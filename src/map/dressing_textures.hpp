// The two images the dressing makes itself: the hazard stripes of lips and base lines, and the
// soft round puff of the steam.
#pragma once

#include "eng/asset/image.hpp"

namespace quillmere::map {

// 128 x 128 sRGB: diagonal yellow and black stripes 32 pixels wide with a fine grain, tiling,
// with its mip chain.
eng::Image hazard_stripe_image();
// 64 x 64 sRGB: white, opaque at the centre and fading smoothly to clear at the rim.
eng::Image puff_image();

}  // namespace quillmere::map
