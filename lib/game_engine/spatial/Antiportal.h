// An antiportal: an occluding quad of a portal system, behind which nothing is seen.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <vector>

class PortalRecordReader;
class PortalRecordWriter;

// A record (52 bytes): id, then the four corners.
struct Antiportal {
    static constexpr uint32_t kRecordBytes = 52;

    // An unused antiportal (id 0) takes the number and the triangle; one of another number refuses it; the
    // second triangle of the quad, sharing two corners, completes it. False when refused or not matching.
    bool AddTriangle(int32_t n, const Vector3d& w0, const Vector3d& w1, const Vector3d& w2);

    void Write(PortalRecordWriter& out) const;
    bool Read(PortalRecordReader& in);

    int32_t id = 0; // 0 marks an unused record
    Vector3d corners[4];
};

// Offers the triangle to the antiportals of the list in order; none takes it: a new one does.
void AddAntiportalTriangle(std::vector<Antiportal>& list, int32_t n, const Vector3d& w0, const Vector3d& w1,
                           const Vector3d& w2);

// The quad merge shared by portals and antiportals: with exactly two of the three stored corners found
// among the new vertices, the unshared vertex takes its place among the four corners; false otherwise.
bool MergeQuadTriangle(Vector3d corners[4], const Vector3d& w0, const Vector3d& w1, const Vector3d& w2);
