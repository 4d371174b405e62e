// How materials meet depth and stencil, read without a GL context.
#include "engine/gl/WorldPass.h"
#include "engine/render/Material.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::render;
using namespace engine;
using engine::gl::PassOf;
using engine::gl::PassState;

TEST(PassStateTest, ShadersAndPropertiesSetTheDepthStencilAndColourOfAPass) {
    struct Case {
        const char* shader;
        const char* property; // set to `value` when not null
        float value;
        bool transparent;
        PassState expected;
        const char* what;
    };
    // A default state is what an opaque material is expected to give; the other expectations start
    // from it and name just what differs.
    PassState opaque;
    PassState blended;
    blended.zWrite = false;
    PassState mask;
    // Needs the reference 1 together with the replace flag: this is the mark the fill's compare
    // reads afterwards.
    mask.zWrite = false;
    mask.colourWrite = false;
    mask.cull = 0;
    mask.stencilRef = 1;
    mask.stencilReplace = true;
    mask.zTest = 8;
    PassState fill;
    fill.zWrite = false;
    fill.cull = 0;
    // Compares against the same reference 1 that the mask writes, so the two states have to change
    // together.
    fill.stencilComp = 6;
    fill.stencilRef = 1;
    fill.zTest = 5;
    PassState noCull = opaque;
    noCull.cull = 0;
    PassState clampedTest = opaque;
    // The property asks for 42 and the expected state holds 8, the upper end of the range.
    clampedTest.zTest = 8;
    const Case cases[] = {
        {"Standard", nullptr, 0, false, opaque, "an opaque material writes depth, tests less or equal"},
        {"Unlit/Transparent", nullptr, 0, true, blended, "a blended one writes no depth"},
        {"Custom/Outline Mask", "_ZTest", 8, true, mask, "the mask marks the stencil without colour"},
        {"Custom/Outline Fill", "_ZTest", 5, true, fill, "the fill draws where the mask is not"},
        {"Standard", "_Cull", 0, false, noCull, "culling off"},
        {"Standard", "_ZTest", 42, false, clampedTest, "a compare code out of range is kept in range"},
    };
    for (const Case& c : cases) {
        Material m(c.shader);
        // Set before PassOf reads the material; cases without a property check the shader's own
        // defaults.
        if (c.property) m.SetFloat(c.property, c.value);
        EXPECT_EQ(PassOf(m, c.transparent), c.expected) << c.what;
    }
    // Widths: the fill's pushes the surface out; a negative one pushes nothing.
    Material outline("Custom/Outline Fill");
    outline.SetFloat("_OutlineWidth", 9);
    EXPECT_FLOAT_EQ(PassOf(outline, true).extrude, 9);
    // Reuses the same material, so the 9 set before must be replaced and the negative width ends
    // as 0, not as an inward push.
    outline.SetFloat("_OutlineWidth", -3);
    EXPECT_FLOAT_EQ(PassOf(outline, true).extrude, 0);
    // Codes stored as integers read as well as floats.
    Material mask2("Custom/Outline Mask");
    // Read back as the same number 4 through the integer setter.
    mask2.SetInt("_ZTest", 4);
    EXPECT_EQ(PassOf(mask2, true).zTest, 4);
}

} // namespace
