// The engine lists a GL test draws plain coloured meshes with: one texture stage that takes the vertex
// colour, an unlit, unfogged render state and one material of them; and a comparison of read-back pixels
// within a tolerance per colour channel.
#pragma once

#include "game_engine/KeywordListFiles.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace testkit {

inline void CompileUnlitVertexColourLists(KeywordListFiles& lists, const std::string& material)
{
    lists.Compile("stages", "sc_begin",
                  "sc_begin vertex_colour\nsc_colorop selectarg1\nsc_colorarg1 diffuse\n"
                  "sc_alphaop selectarg1\nsc_alphaarg1 diffuse\nsc_end\n"
                  "sc_begin disable1\nsc_colorop disable\nsc_alphaop disable\nsc_end\n");
    lists.Compile("renderstate", "rsc_begin", "rsc_begin unlit\nrsc_nolighting\nrsc_nofog\nrsc_end\n");
    lists.Compile("materials", "mat_begin",
                  "mat_begin " + material + "\nmat_none1\nmat_stage1 vertex_colour\nmat_state unlit\nmat_end\n");
}

// Red, green and blue each within the tolerance; alpha is not compared.
inline bool ColourNear(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

} // namespace testkit
