#include "platform/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace furrow {
namespace {

// Cuts of the round meshes by detail: segments around the Y axis, rings pole to pole (even,
// so that the capsule's halves meet at a ring).
struct Cuts {
    int segments;
    int rings;
};
constexpr Cuts kCuts[kMeshDetailCount] = {{6, 4}, {8, 6}, {16, 10}, {24, 16}};

struct Builder {
    MeshData mesh;
    Cuts cuts;

    std::uint16_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        mesh.vertices.push_back({p, glm::normalize(n), uv});
        return static_cast<std::uint16_t>(mesh.vertices.size() - 1);
    }
    void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // The world is left-handed (x right, y up, z forward), so a face seen from outside runs
    // clockwise on screen. Rather than get every generator's order right by hand, each
    // triangle is put in that order against its normals, and slivers at the poles dropped.
    MeshData Finish() {
        std::vector<std::uint16_t> kept;
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            std::uint16_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            const MeshVertex &va = mesh.vertices[a], &vb = mesh.vertices[b], &vc = mesh.vertices[c];
            const glm::vec3 cross =
                glm::cross(vb.position - va.position, vc.position - va.position);
            if (glm::length(cross) < 1e-7f) continue;
            // Counter-clockwise by the right-hand rule is clockwise once mirrored into view.
            if (glm::dot(cross, va.normal + vb.normal + vc.normal) < 0.0f) std::swap(b, c);
            kept.insert(kept.end(), {a, b, c});
        }
        mesh.indices = std::move(kept);
        float r = 0.0f;
        for (const auto& v : mesh.vertices) r = std::max(r, glm::length(v.position));
        mesh.boundingRadius = r;
        return std::move(mesh);
    }
};

MeshData MakeBox() {
    Builder b;
    const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);
        const glm::vec3 c = n * 0.5f;
        const auto i0 = b.Add(c - u * 0.5f - v * 0.5f, n, {0, 0});
        const auto i1 = b.Add(c + u * 0.5f - v * 0.5f, n, {1, 0});
        const auto i2 = b.Add(c + u * 0.5f + v * 0.5f, n, {1, 1});
        const auto i3 = b.Add(c - u * 0.5f + v * 0.5f, n, {0, 1});
        b.Quad(i0, i1, i2, i3);
    }
    return b.Finish();
}

MeshData MakePlane() {
    Builder b;
    constexpr int kCells = 10;  // a grid, so per-vertex fog and shadows stay smooth
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x) {
            const float u = static_cast<float>(x) / kCells, v = static_cast<float>(z) / kCells;
            b.Add({u * 10.0f - 5.0f, 0.0f, v * 10.0f - 5.0f}, {0, 1, 0}, {u, v});
        }
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            const auto i = static_cast<std::uint16_t>(z * (kCells + 1) + x);
            b.Quad(i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + kCells + 2),
                   static_cast<std::uint16_t>(i + kCells + 1));
        }
    return b.Finish();
}

// A ring of vertices around Y at height y with radius r; normals from normalFn(angle).
template <class NormalFn>
std::uint16_t Ring(Builder& b, float y, float r, float v, NormalFn normalFn) {
    const auto first = static_cast<std::uint16_t>(b.mesh.vertices.size());
    const int segments = b.cuts.segments;
    for (int s = 0; s <= segments; ++s) {  // the seam vertex is doubled for the UVs
        const float t = static_cast<float>(s) / static_cast<float>(segments);
        const float a = t * glm::two_pi<float>();
        b.Add({std::cos(a) * r, y, std::sin(a) * r}, normalFn(a), {t, v});
    }
    return first;
}

void Strip(Builder& b, std::uint16_t lower, std::uint16_t upper) {
    for (int s = 0; s < b.cuts.segments; ++s) {
        const auto i = static_cast<std::uint16_t>(s);
        b.Quad(static_cast<std::uint16_t>(lower + i), static_cast<std::uint16_t>(lower + i + 1),
               static_cast<std::uint16_t>(upper + i + 1), static_cast<std::uint16_t>(upper + i));
    }
}

void Cap(Builder& b, float y, float r, float ny) {
    const auto centre = b.Add({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    const auto ring = Ring(b, y, r, 0.0f, [&](float) { return glm::vec3(0, ny, 0); });
    for (int s = 0; s < b.cuts.segments; ++s) {
        const auto i = static_cast<std::uint16_t>(ring + s);
        b.Triangle(centre, i, static_cast<std::uint16_t>(i + 1));
    }
    for (int s = 0; s <= b.cuts.segments; ++s) {
        auto& v = b.mesh.vertices[static_cast<std::size_t>(ring + s)];
        v.uv = glm::vec2(0.5f) + glm::vec2(v.position.x, v.position.z) / (2.0f * r);
    }
}

MeshData MakeCylinder(Cuts cuts) {
    Builder b{{}, cuts};
    auto side = [](float a) { return glm::vec3(std::cos(a), 0, std::sin(a)); };
    const auto lower = Ring(b, -1.0f, 0.5f, 0.0f, side);
    const auto upper = Ring(b, 1.0f, 0.5f, 1.0f, side);
    Strip(b, lower, upper);
    Cap(b, 1.0f, 0.5f, 1.0f);
    Cap(b, -1.0f, 0.5f, -1.0f);
    return b.Finish();
}

// A sphere of radius 0.5 whose upper half is lifted by `stretch` and lower half lowered by it.
MeshData MakeRoundBody(Cuts cuts, float stretch) {
    Builder b{{}, cuts};
    std::uint16_t previous = 0;
    const int half = cuts.rings / 2;
    const int rings =
        stretch > 0.0f ? cuts.rings + 1 : cuts.rings;  // the capsule doubles its equator
    for (int i = 0; i <= rings; ++i) {
        const int k = stretch > 0.0f && i > half ? i - 1 : i;
        const float polar = static_cast<float>(k) / static_cast<float>(cuts.rings) *
                            glm::pi<float>();  // 0 at the top
        const float y = std::cos(polar) * 0.5f;
        const float r = std::sin(polar) * 0.5f;
        const bool upperHalf = stretch > 0.0f ? i <= half : true;
        const float offset = stretch > 0.0f ? (upperHalf ? stretch : -stretch) : 0.0f;
        const float v = 1.0f - static_cast<float>(i) / static_cast<float>(rings);
        const auto ring = Ring(b, y + offset, r, v, [&](float a) {
            return glm::vec3(std::cos(a) * std::sin(polar), std::cos(polar),
                             std::sin(a) * std::sin(polar));
        });
        if (i > 0) Strip(b, ring, previous);
        previous = ring;
    }
    return b.Finish();
}

MeshData MakeCone(Cuts cuts) {
    Builder b{{}, cuts};
    const auto base = Ring(b, -0.5f, 0.5f, 0.0f,
                           [](float a) { return glm::vec3(std::cos(a), 0.5f, std::sin(a)); });
    // One tip vertex per segment, so each side face gets its own smooth normal.
    const auto segments = static_cast<float>(cuts.segments);
    for (int s = 0; s < cuts.segments; ++s) {
        const float a = (static_cast<float>(s) + 0.5f) / segments * glm::two_pi<float>();
        const auto tip = b.Add({0, 0.5f, 0}, {std::cos(a), 0.5f, std::sin(a)},
                               {(static_cast<float>(s) + 0.5f) / segments, 1.0f});
        b.Triangle(static_cast<std::uint16_t>(base + s), static_cast<std::uint16_t>(base + s + 1),
                   tip);
    }
    Cap(b, -0.5f, 0.5f, -1.0f);
    return b.Finish();
}

}  // namespace

const MeshData& PrimitiveMeshData(PrimitiveMesh mesh, int detail) {
    using Set = std::array<MeshData, kPrimitiveMeshCount>;
    static const std::array<Set, kMeshDetailCount> meshes = [] {
        static const MeshData box = MakeBox(), plane = MakePlane();
        std::array<Set, kMeshDetailCount> all;
        for (int d = 0; d < kMeshDetailCount; ++d) {
            const Cuts cuts = kCuts[d];
            all[static_cast<std::size_t>(d)] = {box,
                                                MakeCylinder(cuts),
                                                MakeRoundBody(cuts, 0.0f),
                                                MakeRoundBody(cuts, 0.5f),
                                                MakeCone(cuts),
                                                plane};
        }
        return all;
    }();
    const auto i = static_cast<std::size_t>(mesh);
    const auto d = static_cast<std::size_t>(std::clamp(detail, 0, kFinestMeshDetail));
    return meshes[d][i < kPrimitiveMeshCount ? i : 0];
}

}  // namespace furrow
