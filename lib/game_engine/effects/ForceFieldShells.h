// Draws the engine's visible force-field spheres as translucent shells among the effect quads.
#pragma once

class ForceFieldSpheres;
class Material;
class RenderCore;

class ForceFieldShells {
public:
    // The name of the material the shells are drawn with.
    static constexpr const char* kMaterialName = "force_field";
    // The shell's colour: a pale blue that lets the world show through.
    static constexpr unsigned kColour = 0x604080FFu;
    // The quads around a shell and from pole to pole.
    static constexpr int kSlices = 16;
    static constexpr int kStacks = 8;

    // Appends every visible sphere's shell to the material's sprite batch; spheres of no size are skipped, and
    // nothing is drawn without a material that blends.
    static void Draw(RenderCore& core, const ForceFieldSpheres& spheres, Material* material);
};
