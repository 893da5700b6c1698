#ifndef QEL_TEST_MODEL_FIXTURES_H
#define QEL_TEST_MODEL_FIXTURES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "qel/assets/model.h"
#include "qel/core/error.h"
#include "test_support.h"

namespace test {

const std::string x_header = "xof 0303txt 0032\n";

const std::string identity_matrix = "1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;;";

// A skinned model: Root (moved 10 along x) holds the Armature with one
// bone and the mesh frame "Model": five vertices, a quad and a triangle
// (three triangles), one normal, texture coordinates, colours, one
// untextured material and the bone's weights; two animation sets, "Walk"
// keyed (2 frames) and "Jump" by matrices (3 frames).
const std::string skinned_model = x_header + R"(// made by hand
template Frame {
 <3D82AB46-62DA-11cf-AB39-0020AF71E433>
 [...]
}
Header { 1; 0; 1; }
AnimTicksPerSecond { 60; }
Frame Root {
 FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 10.0,0.0,0.0,1.0;; }
 Frame Armature {
  Frame Bone01 {
   FrameTransformMatrix { )" + identity_matrix + R"( }
  }
 }
 Frame Model {
  Mesh body {
   5;
   0.0;0.0;0.0;,
   1.0;0.0;0.0;,
   1.0;1.0;0.0;,
   0.0;1.0;0.0;,
   0.5;0.5;2.0;;
   2;
   4;0,1,2,3;,
   3;0,1,4;;
   MeshNormals {
    2;
    0.0;0.0;1.0;,
    0.0;1.0;0.0;;
    2;
    4;0,0,0,0;,
    3;1,1,1;;
   }
   MeshTextureCoords { 5; 0.0;0.25;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;, 0.5;0.5;; }
   MeshVertexColors {
    5;
    0;1.0;0.5;0.0;0.5;;,
    1;1.0;1.0;1.0;1.0;;,
    2;1.0;1.0;1.0;1.0;;,
    3;1.0;1.0;1.0;1.0;;,
    4;0.0;0.0;1.0;1.0;;;
   }
   MeshMaterialList {
    1; 1; 0;;
    Material grey { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
   }
   XSkinMeshHeader { 1; 2; 1; }
   SkinWeights {
    "Bone01";
    4;
    0,1,2,4;
    0.25,1.0,1.0,0.5;
    )" + identity_matrix + R"(
   }
  }
 }
}
AnimationSet Walk {
 Animation {
  {Bone01}
  AnimationKey { 0; 2; 0;4;1.0,0.0,0.0,0.0;;, 1;4;0.0,1.0,0.0,0.0;;; }
  AnimationKey { 1; 2; 0;3;1.0,1.0,1.0;;, 1;3;2.0,2.0,2.0;;; }
  AnimationKey { 2; 2; 0;3;0.0,0.0,0.0;;, 1;3;1.0,2.0,3.0;;; }
 }
}
AnimationSet Jump {
 Animation {
  AnimationKey {
   4; 3;
   0;16;)" + identity_matrix + R"(,
   1;16;1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,5.0,0.0,1.0;;,
   2;16;1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,9.0,0.0,1.0;;;
  }
  {Bone01}
 }
}
)";

// Writes the bytes to a file of the folder and reads it as a model.
inline std::unique_ptr<qel::gfx::Model> read_model(const Temp_Dir &dir, const std::string &bytes,
	const std::string &name = "m.x")
{
	write_file(dir / name, bytes);
	return std::unique_ptr<qel::gfx::Model>(new qel::gfx::Model(dir / name, true));
}

// The message a model file raises, "" when it loads.
inline std::string model_error(const Temp_Dir &dir, const std::string &bytes)
{
	try {
		read_model(dir, bytes);
	}
	catch (qel::util::Error &e) {
		return e.error_message;
	}
	return "";
}

inline std::string model_error(const std::string &bytes)
{
	Temp_Dir dir;
	return model_error(dir, bytes);
}

// Little-endian fields of a binary model, built by hand.
struct Bytes {
	std::string data;
	Bytes &i32(int32_t v)
	{
		for (int b = 0; b < 4; b++) {
			data += char((uint32_t(v) >> (8 * b)) & 0xff);
		}
		return *this;
	}
	Bytes &f32(float f)
	{
		int32_t v;
		memcpy(&v, &f, 4);
		return i32(v);
	}
	Bytes &str(const std::string &s)
	{
		i32(int32_t(s.size()));
		data += s;
		return *this;
	}
	Bytes &matrix()
	{
		for (int i = 0; i < 16; i++) {
			f32(i % 5 == 0 ? 1.0f : 0.0f);
		}
		return *this;
	}
};

} // namespace test

#endif
