// The recon state's reset.
#include "abilities/intel.hpp"

namespace quillmere::abilities {

void reset_intel(eng::ResMut<Intel> intel) { *intel = Intel{}; }

}  // namespace quillmere::abilities
