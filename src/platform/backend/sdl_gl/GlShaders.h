/*
 * Holds GLSL source text as string constants: two version headers, one optional define, and vertex
 * and fragment pairs for lit geometry, depth-only drawing, sprites and the interface. A complete
 * source is a header, then kVertexLighting where wanted, then a body, because #version must come
 * before everything else and the lit bodies test the define with #ifdef. Both lit bodies need the
 * same choice, since the define changes what the vertex stage hands to the fragment stage.
 * Attribute locations are fixed in the text, so vertex arrays have to be laid out to match them.
 */
#pragma once

// The GL renderer's shaders: one set of bodies for desktop GL 3.3 core and GLES 3.0 (phones),
// each compiled after the header of its kind.
namespace furrow::gl_shaders {

// The newline is needed: a #version directive must have its line to itself, whatever is appended
// next.
constexpr const char* kDesktopHeader = "#version 330 core\n";
// GLES fragment shaders have no default precision for float or sampler2DShadow, so a body using
// either would not compile without these lines.
constexpr const char* kEsHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2DShadow;\n";

// The lit shaders light each pixel, with shadows; compiled after kVertexLighting they light
// each vertex instead (a sixth of the work where the quality has no shadows), which the
// flat-shaded models and the finely cut ground barely show.
constexpr const char* kVertexLighting = "#define VERTEX_LIGHTING 1\n";

// Locations 3 to 6 are the columns of the model matrix. On an axis scaled by 2 the squared length
// is 4, so the normal's part is quartered and the matrix then brings it to a half, the inverse
// scale a normal needs. The 1e-8 floor keeps an axis scaled to zero from dividing by zero. The
// normal does not come out at unit length, so both ways of lighting normalize it before use.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec2 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
#ifdef VERTEX_LIGHTING
uniform int uUnlit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform int uFog;
uniform vec2 uFogRange;
out vec3 vLight;
out float vFog;
#endif
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse-transpose of a rotation-and-scale matrix, without inverting per vertex.
    vec3 s = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz),
                  dot(aModel2.xyz, aModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(s, vec3(1e-8)));
    vWorld = world.xyz;
    vUv = aUv * uTiling;
    vColor = aColor;
#ifdef VERTEX_LIGHTING
    vLight = vec3(1.0);
    if (uUnlit == 0)
        vLight = uAmbient + uLightColor * max(dot(normalize(vNormal), uToLight), 0.0);
    vFog = 1.0;
    if (uFog != 0)
        vFog = clamp((uFogRange.y - length(vWorld - uCameraPos)) / (uFogRange.y - uFogRange.x),
                     0.0, 1.0);
#endif
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec3 uFogColor;
#ifdef VERTEX_LIGHTING
in vec3 vLight;
in float vFog;

void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    fragColor = vec4(mix(uFogColor, base.rgb * vLight, vFog), base.a);
}
#else
uniform sampler2DShadow uShadowMap;
uniform mat4 uLightViewProjection;
uniform int uShadows;
uniform int uShadowTaps;
uniform float uShadowTexel;
uniform float uNormalOffset;
uniform float uShadowBias;
uniform int uUnlit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform int uFog;
uniform vec2 uFogRange;

float Lit(vec3 n) {
    vec4 s = uLightViewProjection * vec4(vWorld + n * uNormalOffset, 1.0);
    vec3 p = s.xyz / s.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    p.z -= uShadowBias;
    if (uShadowTaps <= 1) return texture(uShadowMap, p);
    float d = uShadowTexel * 0.75;
    return 0.25 * (texture(uShadowMap, p + vec3(-d, -d, 0.0)) +
                   texture(uShadowMap, p + vec3(d, -d, 0.0)) +
                   texture(uShadowMap, p + vec3(-d, d, 0.0)) +
                   texture(uShadowMap, p + vec3(d, d, 0.0)));
}

void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    vec3 color = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        float ndl = max(dot(n, uToLight), 0.0);
        float light = ndl;
        if (uShadows != 0 && ndl > 0.0) light *= Lit(n);
        color = base.rgb * (uAmbient + uLightColor * light);
    }
    if (uFog != 0) {
        float f = clamp((uFogRange.y - length(vWorld - uCameraPos)) / (uFogRange.y - uFogRange.x),
                        0.0, 1.0);
        color = mix(uFogColor, color, f);
    }
    fragColor = vec4(color, base.a);
}
#endif
)";

// Takes position and model matrix at the same locations as kLitVertex, so buffers laid out for
// that shader fit this one too.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
}
)";

// Depth is written by the fixed pipeline, so the body can be empty; GLES still wants a fragment
// stage to link a program.
constexpr const char* kDepthFragment = R"(
void main() {}
)";

// Positions arrive in world space already, so there is no model matrix, and they are passed on for
// the fog distance.
constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPosition;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The squared distance from the centre sets the fade. At uv (0.9, 0.5) d is (0.8, 0), its square
// 0.64, and about 0.72 of the alpha is left; at uv (1, 0.5) nothing is left and the fragment is
// dropped.
constexpr const char* kSpriteFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform vec3 uCameraPos;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
void main() {
    // Particles are round and soft-edged; lines sit at the centre, where this is 1.
    vec2 d = vUv * 2.0 - 1.0;
    float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, dot(d, d)));
    if (a < 0.004) discard;
    vec3 color = vColor.rgb;
    if (uFog != 0) {
        float f = clamp((uFogRange.y - length(vWorld - uCameraPos)) / (uFogRange.y - uFogRange.x),
                        0.0, 1.0);
        color = mix(uFogColor, color, f);
    }
    fragColor = vec4(color, a);
}
)";

// The interface: its draw lists' vertices in screen pixels (y down), a texture times a colour.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0,
                       0.0, 1.0);
}
)";

// A white texel leaves the vertex colour as it is, so plain shapes can share this shader with text
// and images.
constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

}  // namespace furrow::gl_shaders
