#include "book/book_probe.h"

namespace tolvak {

// No book exists yet: every search is out of book.
int BookProbe(SearchBlock*, int, int) { return 0; }

}  // namespace tolvak
