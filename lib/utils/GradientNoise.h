// Perlin's gradient noise in one, two and three dimensions, and a fractal sum over octaves in two.
#pragma once

#include <cstdint>

class GradientNoise {
public:
    // Lattice points per axis.
    static constexpr int kLatticeSize = 1024;
    static constexpr int kLatticeMask = 0x3FF;
    // Entries of each table: the lattice twice over and two more, so sums of two indexes stay inside.
    static constexpr int kTableSize = kLatticeSize + kLatticeSize + 2;
    // Added to every coordinate before it is split into lattice index and offset.
    static constexpr float kCoordinateOffset = 4096.0f;

    // Stores the parameters; the tables are filled from the seed on the first noise call.
    GradientNoise(int octaves, float frequency, float amplitude, uint32_t seed);

    float Noise1(float x);
    float Noise2(const float point[2]);
    float Noise3(const float point[3]);

    // Sum of the octaves of Noise2: the point is scaled by the frequency, then doubled after each octave,
    // while the weight starts at the amplitude and halves. The caller's point is changed in place.
    float FractalNoise2(float point[2]);

    // Fills the tables from the seed.
    void Initialize();

    int Octaves() const { return m_octaves; }
    float Frequency() const { return m_frequency; }
    float Amplitude() const { return m_amplitude; }
    uint32_t Seed() const { return m_seed; }

private:
    void EnsureInitialized()
    {
        if (m_needsInitialization)
            Initialize();
    }

    int m_octaves;
    float m_frequency;
    float m_amplitude;
    uint32_t m_seed;
    int32_t m_permutation[kTableSize];
    float m_gradient3[kTableSize][3];
    float m_gradient2[kTableSize][2];
    float m_gradient1[kTableSize];
    bool m_needsInitialization = true;
};

// Scale a vector to unit length in place; a zero vector is left as it is.
void Normalize2(float vector[2]);
void Normalize3(float vector[3]);
