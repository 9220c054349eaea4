#include "book/book_create.h"
#include "book/book_learn.h"
#include "book/book_probe.h"
#include "platform/startup_values.h"

namespace tolvak {

namespace {

// The open book files belong to start-up and the book commands, which open and close them.
const StartupValues kBookAtStartup(BookWidth, BookRandom, BookTrigger, BookAcceptMask, BookRejectMask,
                                   BookFrequencyWeight, BookLearnWeight, BookEvalWeight, ShowBookStats,
                                   BookSortBufferRecords, BookPositionCount, BookLearningEnabled, OwnRating,
                                   OpponentRating);

}  // namespace

void ResetBookSettings() { kBookAtStartup.Restore(); }

}  // namespace tolvak
