#include "tests/support/change_between_reads.h"

#include "files/input_file.h"

namespace tintwell {

namespace {

struct Armed {
    int readsLeft = 0;
    std::function<void()> change;
    bool happened = false;
};
Armed armed;

}  // namespace

// In place of the program's own, which does nothing.
void files::AfterRead() {
    if (!armed.change || armed.happened || --armed.readsLeft > 0) return;
    armed.happened = true;
    armed.change();
}

namespace testing {

ChangeBetweenReads::ChangeBetweenReads(int afterRead, std::function<void()> change) {
    armed = {afterRead, std::move(change), false};
}

ChangeBetweenReads::~ChangeBetweenReads() { armed = {}; }

bool ChangeBetweenReads::Happened() const { return armed.happened; }

}  // namespace testing
}  // namespace tintwell
