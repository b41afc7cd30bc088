// The engine's flat-file members: flat files built from files and saved, opened whole, searched and released.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/FileMemory.h"
#include "game_engine/render/FlatFile.h"

namespace {

// Flat files are made with MyMem's New, so they must go back through its Delete.
void DeleteFlatFile(FlatFile* flatFile)
{
    if (MyMem* memory = MyMem::Get())
        memory->Delete(flatFile);
}

} // namespace

// Makes the object without opening it. AddToFlatFile and SaveFlatFile then work on the returned
// handle.
EngineHandle* Engine3d::CreateFlatFile(const char* fileName)
{
    MyMem* memory = MyMem::Get();
    FlatFile* flatFile = memory ? memory->New<FlatFile>(fileName) : nullptr;
    return flatFile ? flatFile->GetHandle() : nullptr;
}

EngineHandle* Engine3d::OpenFlatFile(const char* fileName, int32_t& result)
{
    // Cleared first, so that the caller reads 0 on the early return too.
    result = 0;
    MyMem* memory = MyMem::Get();
    FlatFile* flatFile = memory ? memory->New<FlatFile>(fileName) : nullptr;
    if (!flatFile)
        return nullptr;
    result = flatFile->Open(FileMemory::kMapped);
    // The object exists already when opening fails. No handle has been given out for it, so it
    // must be deleted here or it would leak.
    if (result == 0) {
        DeleteFlatFile(flatFile);
        return nullptr;
    }
    return flatFile->GetHandle();
}

bool Engine3d::ReleaseFlatFile(EngineHandle* handle)
{
    FlatFile* flatFile = CheckHandle<FlatFile>(handle, "ReleaseFlatFile");
    if (!flatFile)
        return false;
    // The handle must not be used again after this.
    DeleteFlatFile(flatFile);
    return true;
}

int32_t Engine3d::AddToFlatFile(EngineHandle* handle, const char* fileName)
{
    FlatFile* flatFile = CheckHandle<FlatFile>(handle, "AddToFlatFile");
    return flatFile && flatFile->AddToFlatFile(fileName) ? 1 : 0;
}

int32_t Engine3d::SaveFlatFile(EngineHandle* handle)
{
    FlatFile* flatFile = CheckHandle<FlatFile>(handle, "SaveFlatFile");
    return flatFile ? flatFile->SaveFlatFile() : 0;
}

const uint8_t* Engine3d::LocateFlatFile(EngineHandle* handle, InternedName entryName, int32_t& length)
{
    // Set before the check, so a refused handle gives a null pointer with length 0.
    length = 0;
    FlatFile* flatFile = CheckHandle<FlatFile>(handle, "LocateFlatFile");
    return flatFile ? flatFile->LocateKept(entryName, length) : nullptr;
}
