/*
 * Runs each fuzz input through one firmware exchange, built at start-up once the application
 * object exists and kept between inputs; an exchange that is not valid aborts the process.
 */
#include "fuzzSupport.h"
#include "support/readerExercise.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
ReaderExercise::FirmwareExchange *exchange = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    exchange = new ReaderExercise::FirmwareExchange;
    if (!exchange->isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    exchange->run(bytes);
    return 0;
}
