#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace furrow {

// The built-in meshes, each centred on its object's origin:
//   Box       1 x 1 x 1
//   Cylinder  radius 0.5, height 2 along Y
//   Sphere    diameter 1
//   Capsule   radius 0.5, height 2 along Y (hemispherical ends)
//   Cone      base radius 0.5 at y = -0.5, tip at y = +0.5
//   Plane     10 x 10 in XZ, facing +Y (one-sided)
enum class PrimitiveMesh { Box, Cylinder, Sphere, Capsule, Cone, Plane };
constexpr int kPrimitiveMeshCount = 6;

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // triangles, front faces wound clockwise as seen
    float boundingRadius = 0.0f;         // metres around the origin, unit scale

    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// How finely the round meshes (sphere, capsule, cylinder, cone) are cut: 0 the coarsest (a
// sphere of 36 triangles, for things far off), 1 a phone's fast level (80), up to 3 (720).
// Boxes and planes are the same at every detail; the shapes keep their size (vertices lie on
// the true surface).
constexpr int kMeshDetailCount = 4;
constexpr int kFinestMeshDetail = kMeshDetailCount - 1;
// What is far from the eye is drawn this many details coarser (down to 0).
constexpr int kFarMeshDetailStep = 2;

// The shared mesh data of a primitive at a detail 0..kFinestMeshDetail (built once).
const MeshData& PrimitiveMeshData(PrimitiveMesh mesh, int detail = kFinestMeshDetail);

}  // namespace furrow
