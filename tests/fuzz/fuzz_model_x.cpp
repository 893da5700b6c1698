// The DirectX text model reader over arbitrary files with its header,
// served from the archive with any textures the input brings; a model that
// reads is posed through its animations.
#include <cstring>

#include "game_data.h"
#include "harness.h"
#include "pose_model.h"

void fuzz::run(const uint8_t *data, size_t size)
{
	// Other headers lead to the other reader, or to none.
	if (size < 16 || memcmp(data, "xof ", 4) != 0 || memcmp(data + 8, "txt ", 4) != 0) {
		return;
	}
	start_graphics();
	read_and_pose(members(data, size, "gfx/models/fuzz.x"), "fuzz.x");
}
