"""A node-limited search gives the same node count in every new game: the program's own "new" must
bring back everything a search depends on (the tables, the last line and its killers, the node
countdown), so state that "new" forgets shows up as a different count. The first game starts with "new"
too, for its clocks."""

import os
import unittest

from tolvak_driver import Tolvak

SANITIZED = os.environ.get("TOLVAK_SANITIZED") == "1"
BUDGETS = (3000, 40000, 250000)


class NewGameDeterminismTest(unittest.TestCase):
    def searched_nodes(self, t, budget):
        t.send("sn %d" % budget)
        t.expect(r"search nodes set to %d\.\n" % budget)
        t.send("go")
        return int(t.expect(r"time=\S+ +mat=\S+ +n=(\d+) ", timeout=120).group(1))

    def test_sn_new_sn_give_equal_counts(self):
        for budget in BUDGETS:
            with self.subTest(budget=budget), Tolvak() as t:
                t.start()
                t.send("new")
                first = self.searched_nodes(t, budget)
                t.send("new")
                second = self.searched_nodes(t, budget)
                t.send("new")
                third = self.searched_nodes(t, budget)
                code, _ = t.close(timeout=120 if SANITIZED else 30)
                self.assertEqual(code, 0)
                self.assertGreaterEqual(first, budget)
                self.assertEqual(second, first, "the search after \"new\" differs from the first")
                self.assertEqual(third, first)


if __name__ == "__main__":
    unittest.main()
