/*
 * Draws frames with OpenGL or OpenGL ES through a surface that supplies the entry points and the
 * window's size. Create runs Init, which loads the functions, builds the programs and uploads the
 * primitive meshes; nothing else here works before that. ApplyQuality rebuilds the shadow maps and
 * the scene target from the settings. Render then sends kept buffers, draws shadows and scene for
 * each camera, and copies an offscreen scene to the window. Framebuffer name 0 stands for the
 * window throughout, so the same drawing code serves both cases. Draws read per-pass streamed
 * buffers or buffers kept between frames.
 */
#include "platform/backend/sdl_gl/GlRenderDevice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "platform/backend/sdl_gl/GlApi.h"
#include "platform/backend/sdl_gl/GlShaders.h"
#include "platform/engine/Log.h"

namespace furrow {
using namespace gl;

namespace {

using namespace gl_shaders;

constexpr GLsizei kInstanceStride = sizeof(InstanceData);

}  // namespace

// Looks a location up once and remembers it. A name the linked program does not use gives -1,
// which is remembered too, and glUniform calls ignore -1, so callers need not test for it. The
// program has to be linked before the first call.
int GlRenderDevice::Program::Uniform(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    const int loc = glGetUniformLocation(id, name);
    uniforms.emplace(name, loc);
    return loc;
}

// Callers get either a fully initialised device or null. The reason for a failure goes into error,
// which may itself be null.
std::unique_ptr<GlRenderDevice> GlRenderDevice::Create(GlSurface& surface, std::string* error) {
    std::unique_ptr<GlRenderDevice> device(new GlRenderDevice(surface));
    if (!device->Init(error)) return nullptr;
    return device;
}

// Compiles both stages from the same header and defines, then links them into p. Init builds the
// lit pair twice this way, the second time with kVertexLighting as the defines, so one source
// gives two programs.
bool GlRenderDevice::Build(Program& p, const char* vertex, const char* fragment, std::string* error,
                           const char* defines) {
    auto compile = [&](GLenum kind, const char* body) -> GLuint {
        const GLuint s = glCreateShader(kind);
        // The order matters: the header comes first because GLSL allows a version line only at the
        // very top, and the defines must precede the body that tests them.
        const char* parts[] = {es_ ? kEsHeader : kDesktopHeader, defines, body};
        // Null for the lengths means that each of the three strings ends at its terminator.
        glShaderSource(s, 3, parts, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            if (error) *error = std::string("a shader does not compile: ") + log;
            glDeleteShader(s);
            return 0;
        }
        return s;
    };
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    if (!vs) return false;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    if (!fs) {
        // The fragment stage failed, so the vertex shader, not yet attached to any program, has to
        // be released here.
        glDeleteShader(vs);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    // An attached shader is only marked for deletion here and goes away with its program, so the
    // program's name is all that has to be kept.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        if (error) *error = std::string("a shader program does not link: ") + log;
        // p.id keeps the name of the unlinked program; the destructor deletes it along with the
        // others.
        return false;
    }
    return true;
}

// Runs once, with the surface's context current. It stops at the first step that fails and returns
// false, with the reason in error when the caller passed one.
bool GlRenderDevice::Init(std::string* error) {
    const char* missing = nullptr;
    // The GL functions used below are looked up at run time, so this has to come before any other
    // GL call. On failure missing names the function that was not found.
    if (!gl::Load([this](const char* name) { return surface_.ProcAddress(name); }, &missing)) {
        if (error) *error = std::string("the GL driver lacks ") + missing;
        return false;
    }
    auto str = [](GLenum e) {
        const auto* s = reinterpret_cast<const char*>(glGetString(e));
        return std::string(s ? s : "?");
    };
    description_ = str(GL_VENDOR) + " " + str(GL_RENDERER) + " (" + str(GL_VERSION) + ")";
    // Build chooses its shader header by this flag, so it has to be set before the first program
    // is compiled.
    es_ = str(GL_VERSION).starts_with("OpenGL ES");
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);

    if (!Build(lit_, kLitVertex, kLitFragment, error) ||
        !Build(vertexLit_, kLitVertex, kLitFragment, error, kVertexLighting) ||
        !Build(depth_, kDepthVertex, kDepthFragment, error) ||
        !Build(sprite_, kSpriteVertex, kSpriteFragment, error))
        return false;
    // A sampler's unit is stored in the program object, so setting it once here is enough: unit 0
    // for the surface texture, unit 1 for the shadow map. glUniform1i acts on the program in use,
    // hence the glUseProgram before each group.
    glUseProgram(lit_.id);
    glUniform1i(lit_.Uniform("uTexture"), 0);
    glUniform1i(lit_.Uniform("uShadowMap"), 1);
    glUseProgram(vertexLit_.id);
    glUniform1i(vertexLit_.Uniform("uTexture"), 0);
    if (!InitInterface(error)) return false;

    for (int d = 0; d < kMeshDetailCount; ++d)
        for (int m = 0; m < kPrimitiveMeshCount; ++m) {
            const MeshData& data = PrimitiveMeshData(static_cast<PrimitiveMesh>(m), d);
            MeshBuffers& b = meshes_[static_cast<std::size_t>(d)][static_cast<std::size_t>(m)];
            glGenVertexArrays(1, &b.vao);
            glGenBuffers(1, &b.vbo);
            glGenBuffers(1, &b.ibo);
            // With the vertex array bound, the element buffer binding and the attribute layout
            // below are recorded in it. Later draws need only bind this array to get the mesh's
            // vertices and indices back.
            glBindVertexArray(b.vao);
            glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                         data.vertices.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
            // Indices are 16 bits wide, which is why the draw calls for these meshes pass
            // GL_UNSIGNED_SHORT. A change of index type has to be made in both places.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                         data.indices.data(), GL_STATIC_DRAW);
            constexpr GLsizei stride = sizeof(MeshVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(MeshVertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
            // Locations 3 to 7 carry per-instance data: a divisor of 1 moves them on once per
            // instance instead of once per vertex. They have no buffer yet; PointInstances sets
            // their pointers before each draw.
            for (GLuint loc = 3; loc <= 7; ++loc) {
                glEnableVertexAttribArray(loc);
                glVertexAttribDivisor(loc, 1);
            }
            b.indexCount = static_cast<int>(data.indices.size());
            b.triangles = data.TriangleCount();
        }

    // Its attributes point at the drawing pass's sprite buffer.
    glGenVertexArrays(1, &spriteVao_);
    glBindVertexArray(spriteVao_);
    for (GLuint loc = 0; loc <= 2; ++loc) glEnableVertexAttribArray(loc);
    glBindVertexArray(0);

    // One opaque white texel, which TextureFor returns when a batch has no usable texture. The
    // shaders then sample a valid texture and need no separate untextured path.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minification filter expects mipmaps, and without them the texture would count as
    // incomplete. Nearest filtering needs only the single level uploaded here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (error) *error = "GL error " + std::to_string(e) + " while setting up";
        return false;
    }
    return true;
}

// Releases the GL objects, so the context must still be current. The glDelete calls skip the name
// 0, so targets and shadow maps that were never made need no test.
GlRenderDevice::~GlRenderDevice() {
    DestroyInterface();
    DestroyTargets();
    // A size of 0 deletes both shadow maps and creates none.
    CreateShadowMap(0);
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    if (white_) glDeleteTextures(1, &white_);
    for (auto& detail : meshes_)
        for (auto& m : detail) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
    glDeleteVertexArrays(1, &spriteVao_);
    for (const PassBuffers& p : passes_) {
        const GLuint buffers[] = {p.instances, p.shadowInstances, p.sprites};
        glDeleteBuffers(3, buffers);
    }
    for (Program* p : {&lit_, &vertexLit_, &depth_, &sprite_})
        if (p->id) glDeleteProgram(p->id);
}

glm::ivec2 GlRenderDevice::DrawableSize() const {
    return surface_.DrawableSize();
}

// ---------------------------------------------------------------- targets

void GlRenderDevice::DestroyTargets() {
    // Names of 0 are ignored by the deletes, so this works whether or not a scene target exists.
    const GLuint fbos[] = {sceneFbo_, resolveFbo_};
    glDeleteFramebuffers(2, fbos);
    const GLuint rbos[] = {sceneColor_, sceneDepth_, resolveColor_};
    glDeleteRenderbuffers(3, rbos);
    sceneFbo_ = resolveFbo_ = sceneColor_ = sceneDepth_ = resolveColor_ = 0;
    sceneSize_ = glm::ivec2(0);
    // Render compares its drawable, which is at least 1 by 1, with this value. Zero can never
    // match, so the targets are made again before the next frame.
    targetDrawable_ = glm::ivec2(0);
}

// Chooses between drawing straight into the window and drawing into an offscreen target. Scale and
// sample count come from quality_, so that has to be up to date before the call.
void GlRenderDevice::CreateTargets(glm::ivec2 drawable) {
    DestroyTargets();
    // A minimised window can report a size of 0, and storage of that size would leave the
    // framebuffer incomplete.
    drawable = glm::max(drawable, glm::ivec2(1));
    targetDrawable_ = drawable;
    const float scale = std::clamp(quality_.renderScale, 0.25f, 1.0f);
    // A 1920 by 1080 window at a scale of 0.5 gives a 960 by 540 scene. The outer max keeps a very
    // small window from rounding down to nothing.
    sceneSize_ = glm::max(glm::ivec2(glm::round(glm::vec2(drawable) * scale)), glm::ivec2(1));
    // A setting of 0 or 1 means no multisampling and becomes 0. Larger values are cut to what the
    // driver allows: 8 asked with a maximum of 4 gives 4.
    samples_ = std::min(quality_.antiAliasing > 1 ? quality_.antiAliasing : 0, maxSamples_);
    // Neither a smaller scene nor multisampling: the scene is drawn in the window itself.
    if (samples_ == 0 && sceneSize_ == drawable) return;

    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glGenRenderbuffers(1, &sceneColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    // With 0 samples this makes ordinary single-sample storage, so a scene that is only scaled
    // down goes through the same call.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, sceneSize_.x,
                                     sceneSize_.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, sceneSize_.x,
                                     sceneSize_.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              sceneDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Renderer: the scene target is incomplete");

    // A multisampled target resolves only into one of its own size and format (GLES 3 is
    // strict about the window's format), so it goes through a plain target first.
    if (samples_ > 0) {
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glGenRenderbuffers(1, &resolveColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sceneSize_.x, sceneSize_.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  resolveColor_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Replaces both shadow maps with new ones of the given size, or only deletes them when the size is
// 0 or less. One map is the working map; the other keeps the shadows of standing things between
// frames. DrawShadows copies the second into the first, so both need the same size and depth
// format.
void GlRenderDevice::CreateShadowMap(int size) {
    const GLuint fbos[] = {shadowFbo_, keptShadowFbo_};
    glDeleteFramebuffers(2, fbos);
    const GLuint textures[] = {shadowTexture_, keptShadowTexture_};
    glDeleteTextures(2, textures);
    shadowFbo_ = shadowTexture_ = keptShadowFbo_ = keptShadowTexture_ = 0;
    // The new textures hold nothing yet. With this false, DrawShadows draws the standing casters
    // again even when the frame asks to reuse them.
    keptShadowsValid_ = false;
    sampledShadows_ = 0;
    shadowSize_ = 0;
    if (size <= 0) return;
    shadowSize_ = size;
    auto make = [&](unsigned& fbo, unsigned& texture) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Sampling returns the result of a depth comparison instead of the stored depth: lit where
        // the reference is not farther than the map. Linear filtering then applies to comparison
        // results, which softens shadow edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        // These framebuffers have no colour attachment, so colour writes and reads are switched
        // off explicitly.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("Renderer: the shadow map target is incomplete");
    };
    make(shadowFbo_, shadowTexture_);
    make(keptShadowFbo_, keptShadowTexture_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Point textures get no mipmaps in TextureFor, so they must not use a mipmap filter. For the rest
// the setting decides whether two mip levels are blended or the nearest one is taken.
GLint GlRenderDevice::MinFilter(bool point) const {
    if (point) return GL_NEAREST;
    return quality_.blendMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
}

void GlRenderDevice::ApplyQuality(const QualitySettings& quality) {
    const bool filters = quality.blendMipmaps != quality_.blendMipmaps;
    // Stored before the work below because MinFilter and CreateTargets read quality_ and not the
    // parameter.
    quality_ = quality;
    // Textures already uploaded carry their old filter, so a change has to be applied to each.
    // Those uploaded later get the right one from TextureFor.
    if (filters)
        for (auto& [key, t] : textures_) {
            glBindTexture(GL_TEXTURE_2D, t.id);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(t.point));
        }
    // Runs on every call, even when the shadow settings are unchanged, so the kept shadows are
    // drawn again in the next frame that uses them.
    CreateShadowMap(quality.shadows ? quality.shadowMapSize : 0);
    CreateTargets(DrawableSize());
}

// Reports what is in use, asking GL where possible: a driver may allocate more samples than were
// requested. The queries change the current texture and renderbuffer bindings.
DeviceState GlRenderDevice::State() const {
    DeviceState s;
    s.drawableSize = DrawableSize();
    if (shadowTexture_) {
        s.shadowMapSize = shadowSize_;
        if (glGetTexLevelParameteriv) {  // what GL holds, where it tells
            glBindTexture(GL_TEXTURE_2D, shadowTexture_);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &s.shadowMapSize);
        }
    }
    s.sceneSize = sceneSize_;
    if (sceneColor_) {
        s.sceneTarget = true;
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &s.samples);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &s.sceneSize.x);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &s.sceneSize.y);
    }
    return s;
}

// ---------------------------------------------------------------- textures

unsigned GlRenderDevice::TextureFor(const std::shared_ptr<const Texture>& texture) {
    // The pixel data must cover width times height times 4 bytes, or the upload would read past
    // its end: a 64 by 64 texture needs 16384. The cast comes first so that the product is
    // computed in size_t. Bad or missing textures show as white.
    if (!texture || texture->pixels.empty() || texture->width < 1 || texture->height < 1 ||
        texture->pixels.size() < static_cast<std::size_t>(texture->width) * texture->height * 4)
        return white_;
    TextureEntry& e = textures_[texture.get()];
    // The address may belong to a new texture once the old one is gone: compare owners.
    const bool same = !e.source.expired() && e.source.lock() == texture;
    // An unchanged texture returns here without being bound, so callers bind the name themselves.
    // Raising version is how a texture's owner gets new pixels uploaded; changes without it stay
    // unseen.
    if (same && e.version == texture->version) return e.id;
    // An entry whose old texture is gone keeps its GL name and is filled with the new pixels, so
    // no second name is made for the same address.
    if (!e.id) glGenTextures(1, &e.id);
    e.source = texture;
    e.version = texture->version;
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->pixels.data());
    const bool point = texture->filter == Texture::Filter::Point;
    // Has to follow the upload, since the smaller levels are computed from level 0. It runs for
    // each new version too, or distant surfaces would go on showing the old pixels.
    if (!point) glGenerateMipmap(GL_TEXTURE_2D);
    e.point = point;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(point));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = texture->wrap == Texture::Wrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return e.id;
}

// ---------------------------------------------------------------- drawing

void GlRenderDevice::PointInstances(const MeshBuffers& mesh, unsigned buffer, std::uint32_t first) {
    // Aims the mesh's per-instance attributes at one batch in an instance buffer. The vertex array
    // stays bound on return, ready for the draw call.
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The batch's start is put into the attribute offsets, so the draw itself needs no base
    // instance, which OpenGL ES 3 lacks. A batch with first = 10 begins ten strides into the
    // buffer.
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(InstanceData);
    // The first four vec4s of InstanceData go to locations 3 to 6, at 0, 16, 32 and 48 bytes from
    // the batch's start. Their place at the front of the struct is relied on here, while the
    // colour's place is taken from offsetof.
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                              reinterpret_cast<void*>(base + i * sizeof(glm::vec4)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
}

// Replaces a buffer's whole content for this frame. When the caller says the data is unchanged,
// the buffer still holds what an earlier frame sent and nothing is uploaded. It also returns
// before binding the buffer in that case, so callers must not count on the binding.
template <class T>
void GlRenderDevice::Stream(unsigned buffer, const std::vector<T>& data, bool unchanged,
                            FrameStats& stats) {
    if (unchanged || data.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto bytes = static_cast<GLsizeiptr>(data.size() * sizeof(T));
    glBufferData(GL_ARRAY_BUFFER, bytes, data.data(), GL_STREAM_DRAW);
    stats.bytesSent += bytes;
}

// Draws casters into the framebuffer bound by the caller, without clearing it. The two flags
// choose the standing casters, the moving ones or both, which lets DrawShadows build a map in one
// step or in two.
void GlRenderDevice::DrawShadowCasters(const CameraPass& pass, const PassBuffers& buffers,
                                       bool statics, bool moving, FrameStats& stats) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);  // the one-sided plane and thin boards cast too
    // Pushes the stored depths away from the light, more on surfaces steep to it, so that a lit
    // surface does not shadow itself through rounding.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depth_.id);
    glUniformMatrix4fv(depth_.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(pass.lightViewProjection));
    if (moving)
        Stream(buffers.shadowInstances, pass.shadowInstances, pass.shadowInstancesUnchanged, stats);
    for (const ShadowBatch& b : pass.shadowBatches) {
        // A batch with a kept buffer is drawn only when statics is set, one without only when
        // moving is set.
        if (b.buffer ? !statics : !moving) continue;  // kept buffers hold what stands still
        const MeshBuffers& mesh = MeshOf(b.mesh);
        const unsigned source = b.buffer ? kept_.Name(b.buffer) : buffers.shadowInstances;
        if (!source) continue;
        PointInstances(mesh, source, b.first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
        stats.triangles += static_cast<long long>(mesh.triangles) * b.count;
    }
    if (statics)
        for (const MergedDraw& d : pass.shadowMerged) {
            // MergedArray has to leave the vertex array for these two buffers bound, since nothing
            // else binds one before the draw.
            if (!kept_.MergedArray(d.vertices, d.indices)) continue;
            glDrawElementsInstanced(
                GL_TRIANGLES, static_cast<GLsizei>(d.count), GL_UNSIGNED_SHORT,
                reinterpret_cast<void*>(static_cast<std::size_t>(d.first) * sizeof(std::uint16_t)),
                1);
            ++stats.drawCalls;
            stats.triangles += d.count / 3;
        }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Fills a shadow map for one camera and leaves the texture to sample in sampledShadows_, which
// DrawScene reads right after. Scissoring is turned off because both clears and blits obey it.
void GlRenderDevice::DrawShadows(const CameraPass& pass, const PassBuffers& buffers, bool first,
                                 FrameStats& stats) {
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // There is one kept map, and it belongs to the first shadowed pass of the frame. Later passes
    // may have another light matrix, so they draw all their casters into the working map and leave
    // the kept one alone.
    const StaticShadows kept = first ? pass.staticShadows : StaticShadows::Draw;
    if (kept == StaticShadows::Draw) {
        // The kept map is not refreshed on this path, so it may no longer match the scene. Marking
        // it invalid forces a redraw when a later frame asks for kept shadows.
        if (first) keptShadowsValid_ = false;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawShadowCasters(pass, buffers, true, true, stats);
        sampledShadows_ = shadowTexture_;
        return;
    }
    // What stands still, drawn once into its own map; the frames after draw what moves over a
    // copy of it, or read it as it is when nothing moving casts.
    if (kept == StaticShadows::Keep || !keptShadowsValid_) {
        glBindFramebuffer(GL_FRAMEBUFFER, keptShadowFbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawShadowCasters(pass, buffers, true, false, stats);
        keptShadowsValid_ = true;
    }
    bool moving = false;
    // One batch without a kept buffer is enough to need the copy. Merged draws are not looked at
    // because they count as standing.
    for (const ShadowBatch& b : pass.shadowBatches) moving = moving || !b.buffer;
    if (!moving) {
        sampledShadows_ = keptShadowTexture_;
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, keptShadowFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
    // A depth blit requires nearest filtering and equal formats. It overwrites the whole working
    // map, so no clear is needed before the moving casters are drawn on top.
    glBlitFramebuffer(0, 0, shadowSize_, shadowSize_, 0, 0, shadowSize_, shadowSize_,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    DrawShadowCasters(pass, buffers, false, true, stats);
    sampledShadows_ = shadowTexture_;
}

// Draws one camera's view in the order opaque, transparent, sprites. The shadow map for this pass
// must already be drawn, since sampledShadows_ names only the latest one.
void GlRenderDevice::DrawScene(const RenderFrame& frame, const CameraPass& pass,
                               const PassBuffers& buffers, FrameStats& stats) {
    const LightingData& L = frame.lighting;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);  // 0: the window
    const glm::vec2 size(sceneSize_);
    // The viewport is given as fractions of the scene: (0.5, 0, 0.5, 1) on 1280 by 720 gives
    // origin (640, 0) and extent 640 by 720.
    const glm::ivec2 origin(glm::round(glm::vec2(pass.viewport.x, pass.viewport.y) * size));
    const glm::ivec2 extent = glm::max(
        glm::ivec2(glm::round(glm::vec2(pass.viewport.z, pass.viewport.w) * size)), glm::ivec2(1));
    glViewport(origin.x, origin.y, extent.x, extent.y);
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport but obeys the scissor, so without this a camera would wipe the
    // areas of the others.
    glScissor(origin.x, origin.y, extent.x, extent.y);
    // Clears obey the write masks as well: with depth writes off, the depth clear below would do
    // nothing.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Depth and stencil are one buffer: cleared together, a tiled GPU loads neither.
    if (pass.clear == ClearMode::Color) {
        glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else if (pass.clear == ClearMode::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    const glm::mat4 viewProjection = pass.projection * pass.view;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The mirrored view (see Camera::ViewMatrix) turns outward faces clockwise.
    glFrontFace(GL_CW);

    // sampledShadows_ is 0 while no shadow maps exist, so a pass that asks for shadows is then
    // drawn without them.
    const bool shadows = pass.shadows && sampledShadows_;
    Program& lit = quality_.pixelLighting ? lit_ : vertexLit_;
    glUseProgram(lit.id);
    glUniformMatrix4fv(lit.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(lit.Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(pass.lightViewProjection));
    glUniform3f(lit.Uniform("uToLight"), L.toLight.x, L.toLight.y, L.toLight.z);
    glUniform3f(lit.Uniform("uLightColor"), L.lightColor.x, L.lightColor.y, L.lightColor.z);
    glUniform3f(lit.Uniform("uAmbient"), L.ambient.x, L.ambient.y, L.ambient.z);
    glUniform3f(lit.Uniform("uCameraPos"), pass.position.x, pass.position.y, pass.position.z);
    glUniform1i(lit.Uniform("uFog"), L.fog ? 1 : 0);
    glUniform3f(lit.Uniform("uFogColor"), L.fogColor.x, L.fogColor.y, L.fogColor.z);
    glUniform2f(lit.Uniform("uFogRange"), L.fogStart, L.fogEnd);
    if (shadows) {
        // World sizes of a shadow texel and of the light's depth range, from its projection.
        const glm::mat4& m = pass.lightViewProjection;
        const float xScale = glm::length(glm::vec3(m[0][0], m[1][0], m[2][0]));  // 1 / radius
        const float zScale = glm::length(glm::vec3(m[0][2], m[1][2], m[2][2]));  // 2 / range
        // Clip space is 2 wide, so one texel covers 2 / xScale / size world units. A radius of 40
        // and a map of 2048 give 80 / 2048, about 0.039, and a normal offset of about 0.059. A
        // zero scale gives 0 instead of a division by zero.
        const float texelWorld =
            xScale > 0.0f ? 2.0f / xScale / static_cast<float>(shadowSize_) : 0.0f;
        const float depthRange = zScale > 0.0f ? 2.0f / zScale : 1.0f;
        glUniform1f(lit.Uniform("uShadowTexel"), 1.0f / static_cast<float>(shadowSize_));
        glUniform1f(lit.Uniform("uNormalOffset"), texelWorld * 1.5f);
        // Stored depth runs from 0 to 1 over the light's range, so this is a bias of 0.02 world
        // units whatever the range: 0.0002 for a range of 100.
        glUniform1f(lit.Uniform("uShadowBias"), 0.02f / depthRange);
        glUniform1i(lit.Uniform("uShadowTaps"), quality_.shadowMapSize >= 2048 ? 4 : 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, sampledShadows_);
        // Back to unit 0, where textures are bound and uploaded. An upload with unit 1 active
        // would replace the shadow map.
        glActiveTexture(GL_TEXTURE0);
    }

    Stream(buffers.instances, pass.instances, pass.instancesUnchanged, stats);
    // Each WebGL call costs the page's main thread: a look the draw before set stays set.
    glActiveTexture(GL_TEXTURE0);
    // The starting values cannot occur in a real batch, so the first draw sets everything. The
    // record lasts for one pass, because the next one may start with other bindings.
    struct Look {
        unsigned texture = 0;
        glm::vec2 tiling{-1.0f};
        int unlit = -1, shadows = -1;
    } set;
    // Sets only what differs from the previous draw. The lit program must be in use, as the
    // uniforms go to the current program.
    auto look = [&](const std::shared_ptr<const Texture>& texture, glm::vec2 tiling, bool unlit,
                    bool receive) {
        // A texture uploaded now is bound by its upload, on unit 0.
        const unsigned id = TextureFor(texture);
        if (id != set.texture) glBindTexture(GL_TEXTURE_2D, id);
        if (tiling != set.tiling) glUniform2f(lit.Uniform("uTiling"), tiling.x, tiling.y);
        const int plain = unlit ? 1 : 0, receives = shadows && receive ? 1 : 0;
        if (plain != set.unlit) glUniform1i(lit.Uniform("uUnlit"), plain);
        if (receives != set.shadows) glUniform1i(lit.Uniform("uShadows"), receives);
        set = {id, tiling, plain, receives};
    };
    auto draw = [&](const DrawBatch& b) {
        const MeshBuffers& mesh = MeshOf(b.mesh, b.detail);
        // Batches with a kept buffer read that; the others read what was just streamed for this
        // pass. A kept buffer with no GL name is skipped.
        const unsigned source = b.buffer ? kept_.Name(b.buffer) : buffers.instances;
        if (!source) return;
        look(b.texture, b.tiling, b.unlit, b.receiveShadows);
        PointInstances(mesh, source, b.first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
        stats.triangles += static_cast<long long>(mesh.triangles) * b.count;
    };
    glDisable(GL_BLEND);
    // The many small things first, then the merged few (the ground among them): what stands
    // in front has its depth down before the large pieces behind it are shaded.
    for (const DrawBatch& b : pass.opaque) draw(b);
    for (const MergedDraw& d : pass.merged) {
        if (!kept_.MergedArray(d.vertices, d.indices)) continue;
        look(d.texture, d.tiling, d.unlit, d.receiveShadows);
        glDrawElementsInstanced(
            GL_TRIANGLES, static_cast<GLsizei>(d.count), GL_UNSIGNED_SHORT,
            reinterpret_cast<void*>(static_cast<std::size_t>(d.first) * sizeof(std::uint16_t)), 1);
        ++stats.drawCalls;
        stats.triangles += d.count / 3;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still tested against the opaque depth but write none, so they do
    // not hide one another. They blend in the order the pass lists them.
    glDepthMask(GL_FALSE);
    for (const DrawBatch& b : pass.transparent) draw(b);

    if (!pass.sprites.empty()) {
        // Sprites are seen from both sides. Blending stays on and depth writes stay off from the
        // transparent draws above.
        glDisable(GL_CULL_FACE);
        glUseProgram(sprite_.id);
        glUniformMatrix4fv(sprite_.Uniform("uViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(viewProjection));
        glUniform3f(sprite_.Uniform("uCameraPos"), pass.position.x, pass.position.y,
                    pass.position.z);
        glUniform1i(sprite_.Uniform("uFog"), L.fog ? 1 : 0);
        glUniform3f(sprite_.Uniform("uFogColor"), L.fogColor.x, L.fogColor.y, L.fogColor.z);
        glUniform2f(sprite_.Uniform("uFogRange"), L.fogStart, L.fogEnd);
        glBindVertexArray(spriteVao_);
        Stream(buffers.sprites, pass.sprites, pass.spritesUnchanged, stats);
        // Stream may have returned without binding, and glVertexAttribPointer records whichever
        // buffer is bound. The pointers are set anew in each pass because one vertex array serves
        // the sprite buffers of all passes.
        glBindBuffer(GL_ARRAY_BUFFER, buffers.sprites);
        constexpr GLsizei stride = sizeof(SpriteVertex);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(pass.sprites.size()));
        ++stats.drawCalls;
        stats.triangles += static_cast<long long>(pass.sprites.size() / 3);
    }
    // Restores what later steps rely on. Scissoring in particular would clip the blits in Render
    // to the last camera's rectangle.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

void GlRenderDevice::CheckErrors(const char* where) {
#ifdef __EMSCRIPTEN__
    // In a page each glGetError waits for the browser's GPU process to catch up, and the
    // browser prints every WebGL error to the console itself.
    (void)where;
    return;
#endif
    // Reading the error also clears it, so this is called even after the one message has been
    // logged; where names the step just finished.
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR || loggedError_) return;
    loggedError_ = true;
    Log::Error("Renderer: GL error " + std::to_string(e) + " in " + where + " (logged once)");
}

// Tells the driver that a framebuffer's contents are no longer needed, so a tiled GPU can skip
// writing them to memory. The contents are undefined afterwards, so call it only after the last
// read. It leaves that framebuffer bound.
void GlRenderDevice::Discard(unsigned framebuffer, bool color) {
    if (!glInvalidateFramebuffer) return;  // a desktop GL that lacks it has no tiles to spare
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The window names its buffers, a framebuffer object its attachments.
    const GLenum window[] = {GL_DEPTH, GL_STENCIL, GL_COLOR};
    const GLenum object[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT, GL_COLOR_ATTACHMENT0};
    // Colour stands last in both lists, so a count of 2 drops depth and stencil and keeps the
    // picture.
    glInvalidateFramebuffer(GL_FRAMEBUFFER, color ? 3 : 2, framebuffer ? object : window);
}

// Draws a whole frame and returns its counts. The picture ends up in the window's framebuffer;
// showing it is not done here.
FrameStats GlRenderDevice::Render(const RenderFrame& frame) {
    FrameStats stats;
    detail_ = std::clamp(frame.meshDetail, 0, kFinestMeshDetail);
    const glm::ivec2 drawable = glm::max(DrawableSize(), glm::ivec2(1));
    if (drawable != targetDrawable_) CreateTargets(drawable);

    // The scene is cleared once: by its first pass where that pass clears all of it.
    const bool firstClearsAll = frame.cameraCount > 0 &&
                                frame.cameras[0].clear == ClearMode::Color &&
                                frame.cameras[0].viewport == glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    if (!firstClearsAll) {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glViewport(0, 0, sceneSize_.x, sceneSize_.y);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // Must come before the passes, since their batches refer to kept buffers by name.
    stats.bytesSent += kept_.Apply(frame);
    CheckErrors("sending kept buffers");
    // One set of buffers per camera index, grown when needed and not shrunk. A pass marked
    // unchanged relies on finding its earlier data under the same index.
    while (passes_.size() < frame.cameraCount) {
        PassBuffers p;
        glGenBuffers(1, &p.instances);
        glGenBuffers(1, &p.shadowInstances);
        glGenBuffers(1, &p.sprites);
        passes_.push_back(p);
    }
    bool shadowed = false;
    for (std::size_t i = 0; i < frame.cameraCount; ++i) {
        const CameraPass& pass = frame.cameras[i];
        if (pass.shadows && shadowFbo_) {
            // Only the first pass that casts shadows, not necessarily camera 0, gets to use the
            // kept map.
            DrawShadows(pass, passes_[i], !shadowed, stats);
            shadowed = true;
        }
        CheckErrors("the shadow pass");
        DrawScene(frame, pass, passes_[i], stats);
        CheckErrors("the scene pass");
    }
    // The frame's depth is done with, and so is the shadow map drawn for it.
    Discard(sceneFbo_, false);
    // Only the working map is dropped. The kept map has to survive, as later frames copy or sample
    // it.
    if (shadowFbo_ && glInvalidateFramebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        const GLenum depth = GL_DEPTH_ATTACHMENT;
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    }

    // Scene target to the window: resolve the samples, scale to the window's size.
    if (sceneFbo_) {
        GLuint source = sceneFbo_;
        if (resolveFbo_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            // Resolving samples needs equal source and destination sizes, so scaling waits for the
            // second blit. Nearest is enough as no pixel changes place.
            glBlitFramebuffer(0, 0, sceneSize_.x, sceneSize_.y, 0, 0, sceneSize_.x, sceneSize_.y,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            Discard(sceneFbo_, true);
            source = resolveFbo_;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Stretches the scene over the window: 960 by 540 to 1920 by 1080, for example, with
        // linear filtering. At equal sizes it is a plain copy.
        glBlitFramebuffer(0, 0, sceneSize_.x, sceneSize_.y, 0, 0, drawable.x, drawable.y,
                          GL_COLOR_BUFFER_BIT, sceneSize_ == drawable ? GL_NEAREST : GL_LINEAR);
        Discard(source, true);
        CheckErrors("the blit to the window");
    }
    // Leaves the window bound with a viewport of its full size for whatever is drawn over the
    // scene.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable.x, drawable.y);

    // Every 600 frames, about ten seconds at 60 a second, the GL textures whose source object is
    // gone are freed. The map holds only weak references, so it does not keep a source alive, and
    // erase returns the next valid iterator.
    if (++framesSinceSweep_ >= 600) {
        framesSinceSweep_ = 0;
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
    CheckErrors("the frame's end");
    return stats;
}

// Copies the window's picture into an image with the top row first, or returns nothing when the
// window has no area. Call it after drawing and before the buffers are swapped, since the back
// buffer's content is undefined after a swap.
std::optional<Image> GlRenderDevice::ReadPixels() {
    const glm::ivec2 size = DrawableSize();
    if (size.x <= 0 || size.y <= 0) return std::nullopt;
    Image image;
    image.width = size.x;
    image.height = size.y;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(size.x) * size.y * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.rgba.resize(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    // GL returns the bottom row first, so rows are copied in reverse: with a height of 3, output
    // row 0 comes from row 2 and output row 2 from row 0.
    for (int y = 0; y < size.y; ++y)
        std::copy_n(bottomUp.data() + static_cast<std::size_t>(size.y - 1 - y) * row, row,
                    image.rgba.data() + static_cast<std::size_t>(y) * row);
    // Alpha is every fourth byte, starting at 3. Blending can leave other values there, which
    // would make the saved picture partly transparent.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace furrow
