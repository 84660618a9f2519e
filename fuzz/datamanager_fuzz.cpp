// The save record from any bytes: a record or an error saying why not, never both. A record
// read is written again and that reads back as the same record, so nothing the reader accepts
// is lost at the next save.
#include "fuzz_util.h"
#include "shell/data_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ironhawk::DataManagerRead read = ironhawk::ReadDataManager({data, size});
    FUZZ_CHECK(read.record.has_value() == read.error.empty());
    if (!read.record) return 0;
    const std::vector<uint8_t> bytes = ironhawk::WriteDataManager(*read.record);
    FUZZ_CHECK(bytes.size() <= ironhawk::kMaxDataManagerBytes);
    const ironhawk::DataManagerRead again = ironhawk::ReadDataManager(bytes);
    FUZZ_CHECK(again.record && *again.record == *read.record);
    return 0;
}
