// The base of the procedural mesh generators: they keep no state between calls.
#pragma once

class ShapeGenerator {
public:
    virtual ~ShapeGenerator() = default;
};
