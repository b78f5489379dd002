/*
 * Hands each fuzz input, as a byte array, to the browser project exercise, together with the
 * scratch folder that start-up made beforehand.
 */
#include "fuzzSupport.h"
#include "support/readerExercise.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    ReaderExercise::browserProject(bytes, FuzzSupport::scratchDir());
    return 0;
}
