// The force source's step for 1,000 moving objects (ns per object), beside a plain loop that does the same
// maths on bare floats: the reference shows what the class, its virtual goal setters and its vector type
// cost over the arithmetic itself.
#include "vlclient/objects/ForceSource.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Two benchmarks take one motion step for the same set of movers, one through ForceSource objects
// and one through arithmetic written into the loop. Both start from MakeMovers and use the same
// goal numbers, so a change to a parameter on one side has to be made on the other too. The movers
// are constant and the velocity changes are only summed, never applied, so each pass starts from
// the same positions and velocities.
constexpr int kObjects = 1000;
constexpr float kStep = 1.0f / 60.0f;
const Vector3d kGravity{0.0f, 0.0f, -9.81f};

struct Mover {
    Vector3d position;
    Vector3d velocity;
    Vector3d target;
};

// Objects spread over a field, some moving, each with a point to reach.
std::vector<Mover> MakeMovers()
{
    std::vector<Mover> movers(kObjects);
    // The values depend on the index alone, so both benchmarks get identical movers. Mover 0 has
    // its position and target both at the origin, which brings in the zero-distance case.
    for (int i = 0; i < kObjects; ++i) {
        const float f = static_cast<float>(i);
        movers[i].position = {std::fmod(f * 7.3f, 200.0f), std::fmod(f * 3.1f, 200.0f), 0.0f};
        movers[i].velocity = {std::fmod(f, 5.0f) - 2.0f, 1.0f, -0.5f};
        movers[i].target = {std::fmod(f * 11.0f, 200.0f), std::fmod(f * 5.0f, 200.0f), 0.0f};
    }
    return movers;
}

void ForceSourceStep(benchmark::State& state)
{
    const std::vector<Mover> movers = MakeMovers();
    std::vector<ForceSource> forces(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        // Radius 0.5, speed 6 and final speed 1, in the order PlainGoal lists them.
        forces[i].SetPoint(movers[i].target, 0.5f, 6.0f, 1.0f);
        forces[i].SetStrength(1.0f);
        forces[i].SetAcceleration(45.0f);
        forces[i].SetBraking(100.0f);
    }
    const MotionStep step{kStep, 1.0f, 1.0f};
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kObjects; ++i) {
            Vector3d dv;
            forces[i].Step(step, ForceSource::kModeSurface, kGravity, kGravity, movers[i].velocity,
                           movers[i].position, 0.2f, dv, nullptr);
            sum += dv.x + dv.y + dv.z;
        }
        // Using the sum keeps the compiler from dropping the whole loop as dead work.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(ForceSourceStep);

// The same step written out on bare floats: a point goal on a surface whose normal is gravity's.
struct PlainGoal {
    float tx, ty, tz, radius, speed, finalSpeed, strength, acceleration, braking;
};

void PlainStepLoop(benchmark::State& state)
{
    const std::vector<Mover> movers = MakeMovers();
    std::vector<PlainGoal> goals(kObjects);
    for (int i = 0; i < kObjects; ++i)
        goals[i] = {movers[i].target.x,
                    movers[i].target.y,
                    movers[i].target.z,
                    0.5f,
                    6.0f,
                    1.0f,
                    1.0f,
                    45.0f,
                    100.0f};
    const float gx = 0.0f, gy = 0.0f, gz = -9.81f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kObjects; ++i) {
            const PlainGoal& g = goals[i];
            const Mover& m = movers[i];
            float fx = g.tx - m.position.x, fy = g.ty - m.position.y, fz = g.tz - m.position.z;
            const float gn = gx * gx + gy * gy + gz * gz;
            // Takes out the part along gravity, leaving the offset in the surface. With gravity
            // straight down this makes fz 0, and the velocity's z of -0.5 goes the same way below.
            const float k = (gx * fx + gy * fy + gz * fz) / gn;
            fx -= gx * k;
            fy -= gy * k;
            fz -= gz * k;
            const float w = (gx * m.velocity.x + gy * m.velocity.y + gz * m.velocity.z) / gn;
            const float wx = m.velocity.x - gx * w, wy = m.velocity.y - gy * w, wz = m.velocity.z - gz * w;
            const float d = std::sqrt(fx * fx + fy * fy + fz * fz);
            // At the target itself the direction stays zero instead of becoming a division by
            // zero, and the step then only brakes the mover.
            if (d != 0.0f) {
                fx /= d;
                fy /= d;
                fz /= d;
            }
            float speed = g.speed * g.strength;
            float a = g.acceleration;
            // The distance left to the edge of the goal, where 0.2 is the value also passed to
            // ForceSource::Step; within 0.7 of the target the final speed applies at once.
            const float r = d - (g.radius + 0.2f);
            if (r > 1e-8f) {
                const float sf = g.finalSpeed * g.strength;
                const float u = std::sqrt(wx * wx + wy * wy + wz * wz);
                // This equals (sf * sf - u * u) / 2. Slowing from 2 to 1 gives p = -1.5, and at r
                // = 0.03 need is 50, which replaces the acceleration of 45; at r = 0.01 it would
                // be 150 and is capped at 100 * 1.2 = 120.
                const float p = (sf - u) * (u + (sf - u) * 0.5f);
                const float reach = p / a;
                // Comparing squares drops the sign of reach, which is negative when the mover is
                // faster than the final speed.
                if (r * r <= reach * reach) {
                    const float b = g.braking > a ? g.braking : a;
                    const float need = -p / r;
                    speed = sf;
                    a = need >= a ? need : a;
                    a = a < b * 1.2f ? a : b * 1.2f;
                }
            } else {
                speed = g.finalSpeed * g.strength;
            }
            float dx = fx * speed - wx, dy = fy * speed - wy, dz = fz * speed - wz;
            // The most the velocity may change in one step: 45 / 60 = 0.75. A wanted change of 6
            // is scaled by 0.125, which keeps its direction.
            const float largest = a * kStep;
            const float change = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (change > largest) {
                const float scale = change > 0.00001f ? largest / change : 0.0f;
                dx *= scale;
                dy *= scale;
                dz *= scale;
            }
            sum += dx + dy + dz;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(PlainStepLoop);

} // namespace
