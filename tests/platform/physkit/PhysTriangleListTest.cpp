// Triangle lists on real ODE steps: bodies rest on the triangles, contacts name the triangle, and new
// triangles replace the old ones at once.
#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysUniverse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Two triangles making the square from (-s, -s) to (s, s) at height z, facing up.
std::vector<PhysTriangle> Floor(float z, float s = 10.0f)
{
    return {{{{-s, -s, z}, {s, -s, z}, {s, s, z}}}, {{{-s, -s, z}, {s, s, z}, {-s, s, z}}}};
}

struct Scene {
    Scene()
    {
        universe.SetGravity(0.0f, 0.0f, -9.81f);
        list = universe.CreateTriangleList(16000.0f, 16000.0f, 16000.0f);
        world = universe.CreateModel(list, PhysMatrix::Identity());
        world->Freeze(); // as the world's triangles are kept: fixed and never updated
        universe.Insert(world);
        PhysBody* body = universe.CreateBody();
        body->SetMass(10.0f, 1.0f, 1.0f, 1.0f);
        body->SetPosition({2.0f, 4.0f, 1.0f});
        box = universe.CreateModel(universe.CreateBox(1.0f, 1.0f, 1.0f), PhysMatrix::Identity());
        universe.SetBody(box, body);
        universe.Insert(box);
    }
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
            universe.Step(kStep);
    }
    float Height() const { return box->Body()->Position().z; }

    PhysUniverse universe;
    PhysGeometry* list = nullptr;
    PhysModel* world = nullptr;
    PhysModel* box = nullptr;
};

// Remembers the elements of the points the pair callback sees.
bool RecordElements(void* context, const PhysIntersectResult& result, const PhysCollisionContact& point,
                    PhysContact&)
{
    auto* elements = static_cast<std::vector<int>*>(context);
    elements->push_back(result.model1->Geometry()->Kind() == kPhysTriangleList ? point.element1
                                                                               : point.element2);
    return true;
}

} // namespace

TEST(PhysTriangleList, ABoxRestsOnTheTrianglesAndFallsThroughAnEmptyList)
{
    Scene scene;
    std::vector<PhysTriangle> floor = Floor(0.0f);
    scene.universe.SetTriangles(scene.list, floor.data(), static_cast<int>(floor.size()));
    EXPECT_EQ(scene.list->TriangleCount(), 2);
    scene.Run(120);
    EXPECT_NEAR(scene.Height(), 0.5f, 0.01f);

    // A floor raised by one unit replaces the first; the box is pushed up onto it.
    floor = Floor(1.0f);
    scene.universe.SetTriangles(scene.list, floor.data(), static_cast<int>(floor.size()));
    scene.box->Body()->Enable();
    scene.box->Body()->SetPosition({2.0f, 4.0f, 1.7f});
    scene.Run(120);
    EXPECT_NEAR(scene.Height(), 1.5f, 0.01f);

    scene.universe.SetTriangles(scene.list, nullptr, 0);
    scene.box->Body()->Enable();
    scene.Run(60);
    EXPECT_LT(scene.Height(), 0.0f);
}

TEST(PhysTriangleList, ContactsNameTheTouchedTriangleAndBadCornersAreLeftOut)
{
    Scene scene;
    std::vector<int> elements;
    scene.universe.Materials().SetPairCallback(0, 0, &RecordElements, &elements);
    // Only the second of three triangles lies under the box; the first has a corner that is not a number.
    std::vector<PhysTriangle> triangles = {
        {{{NAN, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}},
        {{{-50.0f, -50.0f, 0.0f}, {-40.0f, -50.0f, 0.0f}, {-40.0f, -40.0f, 0.0f}}},
        Floor(0.0f)[0],
        Floor(0.0f)[1]};
    scene.universe.SetTriangles(scene.list, triangles.data(), static_cast<int>(triangles.size()));
    ASSERT_EQ(scene.list->TriangleCount(), 3);
    scene.Run(60);
    EXPECT_NEAR(scene.Height(), 0.5f, 0.01f);
    ASSERT_FALSE(elements.empty());
    // The box at (2, 4) lies over the kept list's third triangle (index 2) only.
    for (int element : elements)
        EXPECT_EQ(element, 2);
}
