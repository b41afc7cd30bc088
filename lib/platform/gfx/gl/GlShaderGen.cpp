// Builds the GLSL source of the fixed-function pipeline for one state set: transform, lighting with the
// device's attenuation, spot and specular formulas, texture-coordinate generation and transforms, the
// texture-stage cascade, specular add, fog and the alpha test.
#include "platform/gfx/gl/GlShaderGen.h"

#include <cstdio>

namespace platform {

namespace {

std::string Str(uint32_t value)
{
    return std::to_string(value);
}

// The texts compare `a8`, which FragmentSource rounds to a whole number from 0 to 255, so
// uAlphaRef has to be uploaded on that scale too and the equality tests are exact. kCmpAlways
// would land in the default, but FragmentSource leaves the whole test out for it.
const char* CompareText(uint32_t func)
{
    switch (func) {
    case kCmpNever:
        return "false";
    case kCmpLess:
        return "a8 < uAlphaRef";
    case kCmpEqual:
        return "a8 == uAlphaRef";
    case kCmpLessEqual:
        return "a8 <= uAlphaRef";
    case kCmpGreater:
        return "a8 > uAlphaRef";
    case kCmpNotEqual:
        return "a8 != uAlphaRef";
    case kCmpGreaterEqual:
        return "a8 >= uAlphaRef";
    default:
        return "true";
    }
}

// The expression of one stage argument, with its modifiers.
std::string Argument(uint32_t arg, uint32_t stage)
{
    std::string base;
    // The texture case names `tex` plus the stage's own number. That variable is declared inside
    // the stage's block, so an argument can't read another stage's texture. Unknown selectors fall
    // back to the running colour.
    switch (arg & kArgSelectMask) {
    case kArgDiffuse:
        base = "vDiffuse";
        break;
    case kArgCurrent:
        base = "cur";
        break;
    case kArgTexture:
        base = "tex" + Str(stage);
        break;
    case kArgTFactor:
        base = "uTFactor";
        break;
    case kArgSpecular:
        base = "vSpecular";
        break;
    case kArgTemp:
        base = "tmp";
        break;
    default:
        base = "cur";
        break;
    }
    // The complement must be applied before the alpha replicate. With both flags on the diffuse
    // colour the text becomes `vec4((vec4(1.0) - vDiffuse).a)`, which is one minus alpha in each
    // channel.
    if (arg & kArgComplement)
        base = "(vec4(1.0) - " + base + ")";
    if (arg & kArgAlphaReplicate)
        base = "vec4(" + base + ".a)";
    return base;
}

// Four of these formulas combine an argument's rgb with an alpha and give a vec3, which can't be
// assigned to the scalar `r.a`. Operation therefore replaces them in the alpha half. The dot
// product is listed as well, but Operation lets it through because it has a scalar form.
bool IsColorOnly(uint32_t op)
{
    return op == kOpModulateAlphaAddColor || op == kOpModulateColorAddAlpha ||
           op == kOpModulateInvAlphaAddColor || op == kOpModulateInvColorAddAlpha || op == kOpDotProduct3;
}

// The expression of an operation on arguments a0, a1, a2 (already narrowed to .rgb or .a by `c`).
// `alpha` tells whether this is the alpha half. Unsupported operations return their nearest form and
// describe the substitution in `note`.
std::string Operation(uint32_t op, uint32_t stage, bool alpha, std::string& note)
{
    const std::string s = Str(stage);
    const std::string c = alpha ? ".a" : ".rgb";
    // The same table serves both halves through the suffix: kOpModulate gives `a1.rgb * a2.rgb`
    // for colour and `a1.a * a2.a` for alpha. The returned text has no outer parentheses, so it
    // may only be used as the whole right-hand side of an assignment, as FragmentSource does.
    const std::string a0 = "a0" + c, a1 = "a1" + c, a2 = "a2" + c;
    const std::string one = alpha ? "1.0" : "vec3(1.0)";
    // The factor is always a scalar, so one text fits both the vec3 and the float half. A factor
    // of 1 selects argument 1 and a factor of 0 selects argument 2.
    auto blend = [&](const std::string& factor) {
        return a1 + " * " + factor + " + " + a2 + " * (1.0 - " + factor + ")";
    };
    if (alpha && IsColorOnly(op) && op != kOpDotProduct3) {
        note = "colour-only operation " + Str(op) + " as alpha operation: selects argument 1";
        return a1;
    }
    switch (op) {
    case kOpSelectArg1:
        return a1;
    case kOpSelectArg2:
        return a2;
    case kOpModulate:
        return a1 + " * " + a2;
    case kOpModulate2x:
        return a1 + " * " + a2 + " * 2.0";
    case kOpModulate4x:
        return a1 + " * " + a2 + " * 4.0";
    case kOpAdd:
        return a1 + " + " + a2;
    case kOpAddSigned:
        return a1 + " + " + a2 + " - 0.5";
    case kOpAddSigned2x:
        return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case kOpSubtract:
        return a1 + " - " + a2;
    case kOpAddSmooth:
        return a1 + " + " + a2 + " * (" + one + " - " + a1 + ")";
    case kOpBlendDiffuseAlpha:
        return blend("vDiffuse.a");
    case kOpBlendTextureAlpha:
        return blend("tex" + s + ".a");
    case kOpBlendFactorAlpha:
        return blend("uTFactor.a");
    case kOpBlendCurrentAlpha:
        return blend("cur.a");
    case kOpBlendTextureAlphaPm:
        return a1 + " + " + a2 + " * (1.0 - tex" + s + ".a)";
    case kOpModulateAlphaAddColor:
        return "a1.rgb + a1.a * a2.rgb";
    case kOpModulateColorAddAlpha:
        return "a1.rgb * a2.rgb + a1.a";
    case kOpModulateInvAlphaAddColor:
        return "(1.0 - a1.a) * a2.rgb + a1.rgb";
    case kOpModulateInvColorAddAlpha:
        return "(vec3(1.0) - a1.rgb) * a2.rgb + a1.a";
    // `dot3` is a local that FragmentSource declares in each stage block from the colour
    // arguments, before either half is evaluated. An alpha dot product therefore still uses the
    // colour arguments, not the alpha ones.
    case kOpDotProduct3:
        return alpha ? "dot3" : "vec3(dot3)";
    case kOpMultiplyAdd:
        return a0 + " + " + a1 + " * " + a2;
    case kOpLerp:
        return a0 + " * " + a1 + " + (" + one + " - " + a0 + ") * " + a2;
    case kOpPremodulate:
        note = "premodulate: selects argument 1";
        return a1;
    case kOpBumpEnvMap:
    case kOpBumpEnvMapLuminance:
        note = "bump environment map: passes the current colour on";
        return "cur" + c;
    default:
        note = "unknown operation " + Str(op) + ": selects argument 1";
        return a1;
    }
}

// Decides whether FragmentSource emits a texture fetch for the stage. The check is conservative:
// it looks at all three colour arguments even when the operation ignores some of them, and at the
// alpha arguments only when the alpha operation is enabled.
bool UsesTexture(const FixedFunctionKey::Stage& st)
{
    auto refers = [](uint32_t arg) { return (arg & kArgSelectMask) == kArgTexture; };
    for (int i = 0; i < 3; ++i)
        if (refers(st.colorArg[i]) || (st.alphaOp != kOpDisable && refers(st.alphaArg[i])))
            return true;
    // These blends read the texture's alpha as their factor even when no argument names the
    // texture, so they need the fetch too.
    return st.colorOp == kOpBlendTextureAlpha || st.colorOp == kOpBlendTextureAlphaPm ||
           st.alphaOp == kOpBlendTextureAlpha || st.alphaOp == kOpBlendTextureAlphaPm;
}

// Emits one main() in a fixed order: normal, position, colours, then a vTex output per stage.
// Later text relies on the locals `N` and `P` declared earlier, so both position branches must
// define `P`. All varyings are written whatever key.missingVaryings says; only the fragment stage
// looks at that mask.
std::string VertexSource(const FixedFunctionKey& key)
{
    const bool flat = key.flatShading;
    std::string v = "#version 330\n";
    // Attribute locations are fixed here, so the vertex array setup must use the same numbers.
    // Optional inputs are declared only when the key says the vertex carries them, and each later
    // use must be guarded by the same flag or the shader won't compile.
    v += "layout(location = 0) in vec4 aPosition;\n";
    if (key.hasNormal)
        v += "layout(location = 1) in vec3 aNormal;\n";
    if (key.hasDiffuse)
        v += "layout(location = 2) in vec4 aDiffuse;\n";
    if (key.hasSpecular)
        v += "layout(location = 3) in vec4 aSpecular;\n";
    for (uint32_t i = 0; i < key.texCoordSets; ++i)
        v += "layout(location = " + Str(kAttribTexCoord0 + i) + ") in vec2 aTex" + Str(i) + ";\n";
    // The uniforms are declared in full for every key. Those that main() doesn't use become
    // inactive and have location -1, which glUniform calls ignore.
    v += "uniform mat4 uWorldView;\nuniform mat4 uProj;\nuniform mat3 uNormalMatrix;\n"
         "uniform vec4 uViewport;\nuniform vec2 uPixelShift;\nuniform vec2 uDepthRange;\nuniform mat4 "
         "uTexMatrix[8];\n"
         "uniform vec4 uGlobalAmbient;\nuniform vec4 uMatDiffuse;\nuniform vec4 uMatAmbient;\n"
         "uniform vec4 uMatSpecular;\nuniform vec4 uMatEmissive;\nuniform float uMatPower;\n"
         "uniform vec4 uLightDiffuse[8];\nuniform vec4 uLightSpecular[8];\nuniform vec4 uLightAmbient[8];\n"
         "uniform vec3 uLightPos[8];\nuniform vec3 uLightDir[8];\nuniform float uLightRange[8];\n"
         "uniform vec3 uLightAtten[8];\nuniform vec3 uLightSpot[8];\n";
    // FragmentSource must put the same qualifier on the two colours, because GLSL 3.30 requires
    // the interpolation of matching outputs and inputs to agree at link time.
    const std::string q = flat ? "flat " : "";
    v += q + "out vec4 vDiffuse;\n" + q + "out vec4 vSpecular;\nout float vFogDepth;\n";
    for (uint32_t s = 0; s < key.stageCount; ++s)
        v += "out vec4 vTex" + Str(s) + ";\n";
    v += "void main() {\n";
    // Without a normal, `N` is zero, so every dot(N, L) is 0 and a lit vertex gets only its
    // emissive and ambient parts.
    v += key.hasNormal ? "    vec3 N = uNormalMatrix * aNormal;\n" : "    vec3 N = vec3(0.0);\n";
    // The length test keeps a zero normal at zero; normalizing it would divide by zero.
    if (key.normalize && key.hasNormal)
        v += "    if (dot(N, N) > 0.0) N = normalize(N);\n";
    // The input w is the reciprocal of clip w, and 0 is treated as 1. Multiplying ndc by w cancels
    // GL's later division, so the position stays put while the varyings are still interpolated
    // with perspective. With a viewport of (0, 0, 640, 480), x = 320 gives ndc 0. An empty depth
    // range puts the vertex at the near plane instead of dividing by zero.
    if (key.pretransformed) {
        // Pixel coordinates with pixel centres on integers; y already runs down the rows of the target.
        v += "    vec3 P = aPosition.xyz;\n"
             "    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
             "    vec2 ndc = (aPosition.xy - uViewport.xy) / uViewport.zw * 2.0 - 1.0;\n"
             "    float span = uDepthRange.y - uDepthRange.x;\n"
             "    float z = span > 0.0 ? (aPosition.z - uDepthRange.x) / span * 2.0 - 1.0 : -1.0;\n"
             "    gl_Position = vec4(ndc * w, z * w, w);\n"
             "    vFogDepth = w;\n";
    } else {
        // Clip space with depth 0..w and y up becomes GL's -w..w with y flipped, so that row 0 of every
        // target is the top of the picture.
        v += "    vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);\n"
             "    vec3 P = eye.xyz;\n"
             "    vec4 clip = uProj * eye;\n"
             "    gl_Position = vec4(clip.xy * vec2(1.0, -1.0) + uPixelShift * clip.w, 2.0 * clip.z - "
             "clip.w, clip.w);\n";
        // Radial distance is used only for range fog computed per vertex; otherwise the depth is
        // eye-space z. The shift in the text above is scaled by clip.w so that it is a constant
        // offset after the perspective division.
        v += key.rangeFog && !key.fogPerPixel ? "    vFogDepth = length(P);\n" : "    vFogDepth = P.z;\n";
    }
    const std::string diffuseIn = key.hasDiffuse ? "aDiffuse" : "vec4(1.0)";
    const std::string specularIn = key.hasSpecular ? "aSpecular" : "vec4(0.0)";
    // Pretransformed vertices are never lit, even with lighting on in the key; they pass their own
    // colours through.
    if (key.lighting && !key.pretransformed) {
        // A material colour comes from the vertex only if the vertex has that colour. Otherwise
        // the material uniform stands in, which also avoids naming an undeclared attribute.
        auto source = [&](uint32_t src, const char* material) -> std::string {
            if (src == kMaterialSourceColor1 && key.hasDiffuse)
                return "aDiffuse";
            if (src == kMaterialSourceColor2 && key.hasSpecular)
                return "aSpecular";
            return material;
        };
        v += "    vec4 mDiff = " + source(key.diffuseSource, "uMatDiffuse") + ";\n";
        v += "    vec4 mAmb = " + source(key.ambientSource, "uMatAmbient") + ";\n";
        v += "    vec4 mSpec = " + source(key.specularSource, "uMatSpecular") + ";\n";
        v += "    vec4 mEmis = " + source(key.emissiveSource, "uMatEmissive") + ";\n";
        // `V` points from the vertex towards the eye at the origin. Without a local viewer it is
        // the constant direction back along the view axis, which is +z in this eye space.
        v += key.localViewer ? "    vec3 V = -normalize(P);\n" : "    vec3 V = vec3(0.0, 0.0, -1.0);\n";
        v += "    vec3 ambAcc = vec3(0.0), diffAcc = vec3(0.0), specAcc = vec3(0.0);\n";
        // The list ends at the first zero type, so active lights must be packed at the front: with
        // types {nonzero, nonzero, 0, nonzero} only lights 0 and 1 are emitted. Each light gets
        // its own braces so that `L`, `att` and `spot` can be declared again.
        for (uint32_t i = 0; i < 8 && key.lightTypes[i]; ++i) {
            const std::string n = Str(i);
            const auto type = static_cast<LightType>(key.lightTypes[i]);
            v += "    {\n        vec3 L; float att = 1.0; float spot = 1.0;\n";
            if (type == LightType::Directional) {
                // The direction isn't normalized in the shader, so a unit vector has to be
                // uploaded for dot(N, L) to be a cosine. The spot test below depends on this as
                // well.
                v += "        L = -uLightDir[" + n + "];\n";
            } else {
                // A vertex exactly at the light gets a fixed direction instead of a division by
                // zero. With attenuation (1, 0.1, 0) and distance 10, `den` is 2 and `att` is 0.5.
                // Past the range the light gives nothing, and a denominator that isn't positive
                // counts as full strength.
                v += "        vec3 d = uLightPos[" + n +
                     "] - P; float dist = length(d);\n"
                     "        L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);\n"
                     "        vec3 k = uLightAtten[" +
                     n +
                     "];\n"
                     "        float den = k.x + k.y * dist + k.z * dist * dist;\n"
                     "        att = dist > uLightRange[" +
                     n + "] ? 0.0 : (den > 0.0 ? 1.0 / den : 1.0);\n";
                // `rho` is the cosine of the angle off the spot's axis, cone.x the inner cosine,
                // cone.y the outer one and cone.z the falloff exponent. With cone (0.9, 0.8, 1)
                // and rho 0.85 the factor is 0.5. When both cosines are equal, one of the outer
                // tests settles each rho, so the division by zero is never reached.
                if (type == LightType::Spot)
                    v += "        float rho = dot(-L, uLightDir[" + n +
                         "]);\n"
                         "        vec3 cone = uLightSpot[" +
                         n +
                         "];\n"
                         "        if (rho <= cone.y) spot = 0.0;\n"
                         "        else if (rho <= cone.x) spot = pow((rho - cone.y) / (cone.x - cone.y), "
                         "cone.z);\n";
            }
            // Ambient light is attenuated but added whichever way the surface faces; diffuse and
            // specular need the normal to face the light.
            v += "        float k2 = att * spot;\n"
                 "        ambAcc += k2 * uLightAmbient[" +
                 n +
                 "].rgb;\n"
                 "        float NdotL = dot(N, L);\n"
                 "        if (NdotL > 0.0) {\n"
                 "            diffAcc += k2 * NdotL * uLightDiffuse[" +
                 n + "].rgb;\n";
            if (key.specular)
                v += "            float NdotH = dot(N, normalize(L + V));\n"
                     "            if (NdotH > 0.0) specAcc += k2 * pow(NdotH, uMatPower) * uLightSpecular[" +
                     n + "].rgb;\n";
            v += "        }\n    }\n";
        }
        // The output alpha is the diffuse material's alone; lights don't affect it.
        v += "    vDiffuse = clamp(vec4(mEmis.rgb + mAmb.rgb * (uGlobalAmbient.rgb + ambAcc) + mDiff.rgb * "
             "diffAcc, "
             "mDiff.a), 0.0, 1.0);\n";
        // On a lit vertex the computed highlight replaces the vertex's own specular colour, which
        // then counts only as a material source.
        v += key.specular ? "    vSpecular = clamp(vec4(mSpec.rgb * specAcc, 0.0), 0.0, 1.0);\n"
                          : "    vSpecular = vec4(0.0);\n";
    } else {
        v += "    vDiffuse = " + diffuseIn + ";\n    vSpecular = " + specularIn + ";\n";
    }
    for (uint32_t s = 0; s < key.stageCount; ++s) {
        const FixedFunctionKey::Stage& st = key.stages[s];
        const std::string n = Str(s);
        // texCoordIndex packs two values: the low 16 bits pick the vertex coordinate set and the
        // high 16 bits the generator. A generator takes precedence, and a set the vertex doesn't
        // have reads as (0, 0, 1, 0).
        const uint32_t set = st.texCoordIndex & 0xFFFF;
        const uint32_t gen = st.texCoordIndex & 0xFFFF0000u;
        std::string input;
        if (gen == kTexGenCameraSpaceNormal)
            input = "vec4(N, 1.0)";
        else if (gen == kTexGenCameraSpacePosition)
            input = "vec4(P, 1.0)";
        else if (gen == kTexGenCameraSpaceReflection)
            input = key.localViewer ? "vec4(reflect(normalize(P), normalize(N + vec3(1e-30))), 1.0)"
                                    : "vec4(reflect(vec3(0.0, 0.0, 1.0), normalize(N + vec3(1e-30))), 1.0)";
        else if (set < key.texCoordSets)
            input = "vec4(aTex" + Str(set) + ", 1.0, 0.0)"; // two coordinates read as (u, v, 1)
        else
            input = "vec4(0.0, 0.0, 1.0, 0.0)";
        // The low byte is the number of transformed coordinates, and 0 switches the matrix off.
        // The matrix is picked by stage, not by coordinate set. Because plain coordinates carry 1
        // in z, the matrix's third column acts as their translation.
        const uint32_t count = st.transformFlags & 0xFF;
        if (count == 0) {
            v += "    vTex" + n + " = " + input + ";\n";
        } else {
            v += "    vTex" + n + " = uTexMatrix[" + n + "] * " + input + ";\n";
            if (st.transformFlags & kTexTransformProjected) {
                // The divisor is the last counted component: a count of 3 on stage 0 divides vTex0
                // by vTex0.z. A zero divisor is replaced by 1.
                const char* last = count >= 4 ? "w" : count == 3 ? "z" : count == 2 ? "y" : "x";
                v += "    vTex" + n + " /= (vTex" + n + "." + last + " != 0.0 ? vTex" + n + "." + last +
                     " : 1.0);\n";
            }
        }
    }
    v += "}\n";
    return v;
}

// Emits the stage cascade, then specular, fog and the alpha test. `cur` carries the running colour
// from stage to stage and starts as the diffuse colour; `tmp` is a second register that starts at
// zero. Substitutions made by Operation are appended to `notes`, which isn't cleared first.
std::string FragmentSource(const FixedFunctionKey& key, std::vector<std::string>& notes)
{
    const std::string q = key.flatShading ? "flat " : "";
    const uint32_t missing = key.missingVaryings;
    std::string f = "#version 330\n";
    // A varying the vertex stage doesn't write is replaced by a constant of the same name, so the
    // rest of the text needs no special case. The fog depth can be recovered instead:
    // gl_FragCoord.w is 1 / clip w, so its reciprocal is clip w.
    f += missing & kVaryingDiffuse ? "const vec4 vDiffuse = vec4(1.0);\n" : q + "in vec4 vDiffuse;\n";
    f += missing & kVaryingSpecular ? "const vec4 vSpecular = vec4(0.0);\n" : q + "in vec4 vSpecular;\n";
    f += missing & kVaryingFogDepth ? "#define vFogDepth (1.0 / gl_FragCoord.w)\n" : "in float vFogDepth;\n";
    for (uint32_t s = 0; s < key.stageCount; ++s) {
        f += missing & (kVaryingTex0 << s) ? "const vec4 vTex" + Str(s) + " = vec4(0.0);\n"
                                           : "in vec4 vTex" + Str(s) + ";\n";
        if (key.stages[s].textureKind == 1)
            f += "uniform sampler2D uTex" + Str(s) + ";\n";
        else if (key.stages[s].textureKind == 2)
            f += "uniform samplerCube uTex" + Str(s) + ";\n";
    }
    f += "uniform vec4 uTFactor;\nuniform float uAlphaRef;\nuniform vec4 uFogColor;\nuniform vec3 "
         "uFogParams;\n"
         "out vec4 fragColor;\nvoid main() {\n    vec4 cur = vDiffuse;\n    vec4 tmp = vec4(0.0);\n";
    for (uint32_t s = 0; s < key.stageCount; ++s) {
        const FixedFunctionKey::Stage& st = key.stages[s];
        const std::string n = Str(s);
        f += "    {\n";
        // `tex` is declared in every case, since arguments may name it. A stage with no texture
        // bound, or one that doesn't use its texture, reads opaque white, which leaves a modulate
        // unchanged.
        if (UsesTexture(st) && st.textureKind == 1)
            f += "        vec4 tex" + n + " = texture(uTex" + n + ", vTex" + n + ".xy);\n";
        else if (UsesTexture(st) && st.textureKind == 2)
            f += "        vec4 tex" + n + " = texture(uTex" + n + ", vTex" + n + ".xyz);\n";
        else
            f += "        vec4 tex" + n + " = vec4(1.0);\n";
        f += "        vec4 a0 = " + Argument(st.colorArg[0], s) + ";\n";
        f += "        vec4 a1 = " + Argument(st.colorArg[1], s) + ";\n";
        f += "        vec4 a2 = " + Argument(st.colorArg[2], s) + ";\n";
        // The inputs are expanded from 0..1 to -1..1, hence the factor 4. Two colours of (0.5,
        // 0.5, 1.0) give 4 * 0.25 = 1. It must be computed before the alpha half overwrites a1 and
        // a2.
        f += "        float dot3 = clamp(4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5), 0.0, 1.0);\n";
        std::string note;
        f += "        vec4 r;\n        r.rgb = " + Operation(st.colorOp, s, false, note) + ";\n";
        // The note is cleared so that the colour half's text isn't reported again for the alpha
        // half.
        if (!note.empty())
            notes.push_back("stage " + n + " colour: " + note), note.clear();
        if (st.colorOp == kOpDotProduct3) {
            f += "        r.a = dot3;\n"; // the dot product goes to every channel
        } else if (st.alphaOp == kOpDisable) {
            // With the alpha operation disabled, the incoming alpha passes through the stage.
            f += "        r.a = cur.a;\n";
        } else {
            // a0 to a2 are reused for the alpha arguments, which is fine only because r.rgb is
            // already computed. `cur` and `tmp` still hold their values from before the stage.
            f += "        a0 = " + Argument(st.alphaArg[0], s) + ";\n";
            f += "        a1 = " + Argument(st.alphaArg[1], s) + ";\n";
            f += "        a2 = " + Argument(st.alphaArg[2], s) + ";\n";
            f += "        r.a = " + Operation(st.alphaOp, s, true, note) + ";\n";
            if (!note.empty())
                notes.push_back("stage " + n + " alpha: " + note);
        }
        // Each stage saturates its result before the next one reads it: 0.8 * 0.9 * 2.0 = 1.44 is
        // stored as 1.0. Writing to `tmp` leaves `cur` as it was.
        f += (st.resultArg & kArgSelectMask) == kArgTemp ? "        tmp = clamp(r, 0.0, 1.0);\n"
                                                         : "        cur = clamp(r, 0.0, 1.0);\n";
        f += "    }\n";
    }
    // Specular is added after all stages, so textures don't modulate it, and before fog, so fog
    // covers the highlight. Alpha is left alone.
    if (key.specular)
        f += "    cur.rgb = min(cur.rgb + vSpecular.rgb, vec3(1.0));\n";
    if (key.fogMode != kFogNone) {
        f += "    float d = vFogDepth;\n";
        // uFogParams holds start, end and density. `fog` is the share of the surface colour that
        // remains: start 10, end 50 and depth 30 give 0.5. Equal start and end become a hard step
        // instead of a division by zero. Any mode other than linear and exp takes the squared
        // exponential.
        if (key.fogMode == kFogLinear)
            f += "    float fog = uFogParams.y != uFogParams.x ? (uFogParams.y - d) / (uFogParams.y - "
                 "uFogParams.x) "
                 ": (d < uFogParams.x ? 1.0 : 0.0);\n";
        else if (key.fogMode == kFogExp)
            f += "    float fog = exp(-uFogParams.z * d);\n";
        else
            f += "    float fog = exp(-(uFogParams.z * d) * (uFogParams.z * d));\n";
        f += "    cur.rgb = mix(uFogColor.rgb, cur.rgb, clamp(fog, 0.0, 1.0));\n";
    }
    // Alpha is rounded to 8 bits first, so 0.5 becomes floor(128.0) = 128. Fog has changed only
    // rgb by now, so the test sees the cascade's alpha.
    if (key.alphaFunc != kCmpAlways)
        f += "    float a8 = floor(cur.a * 255.0 + 0.5);\n    if (!(" +
             std::string(CompareText(key.alphaFunc)) + ")) discard;\n";
    f += "    fragColor = cur;\n}\n";
    return f;
}

} // namespace

std::vector<uint32_t> FixedFunctionKey::Words() const
{
    // Equal words mean equal generated source, so a new key field that affects either generator
    // must be added here. stageCount is among the 20 fixed words, which keeps keys of different
    // lengths distinct. Two stages give 20 + 8 + 2 * 12 = 52 words.
    std::vector<uint32_t> w{pretransformed, hasNormal,      hasDiffuse,     hasSpecular, texCoordSets,
                            lighting,       specular,       localViewer,    normalize,   diffuseSource,
                            ambientSource,  specularSource, emissiveSource, fogMode,     fogPerPixel,
                            rangeFog,       flatShading,    alphaFunc,      stageCount,  missingVaryings};
    w.insert(w.end(), lightTypes, lightTypes + 8);
    // Stages past stageCount are left out, so stale values in them don't make otherwise equal keys
    // differ.
    for (uint32_t s = 0; s < stageCount; ++s) {
        const Stage& st = stages[s];
        w.insert(w.end(), {st.colorOp, st.colorArg[0], st.colorArg[1], st.colorArg[2], st.alphaOp,
                           st.alphaArg[0], st.alphaArg[1], st.alphaArg[2], st.resultArg, st.textureKind,
                           st.texCoordIndex, st.transformFlags});
    }
    return w;
}

std::string GenerateFixedFunctionVertexStage(const FixedFunctionKey& key)
{
    return VertexSource(key);
}

// Gives the fragment half alone, for pairing with another vertex stage; key.missingVaryings must
// then name the varyings that stage doesn't write.
std::string GenerateFixedFunctionFragmentStage(const FixedFunctionKey& key, std::vector<std::string>& notes)
{
    return FragmentSource(key, notes);
}

// Both halves come from the same key, which keeps their varyings and flat qualifiers in step. Only
// the fragment half reports approximations.
GeneratedProgram GenerateFixedFunctionProgram(const FixedFunctionKey& key)
{
    GeneratedProgram program;
    program.vertexSource = VertexSource(key);
    program.fragmentSource = FragmentSource(key, program.approximations);
    return program;
}

} // namespace platform
