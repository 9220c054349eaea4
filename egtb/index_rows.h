// The catalogue's 440 tables in their fixed row order, one line per row:
//   X(id, CamelName, "name", flags, shortfall of side 0, shortfall of side 1)
// flags: 1 symmetric, 2 16-bit entries, 4 split into parts. The shortfall is how many entries at the end
// of a side's index range the file does not hold (they belong to no legal position); the entry count is
// the range less it. Each CamelName gives the index functions TbIndex<CamelName>Wtm and ...Btm.
// The rows come in four classes, each in its own list, each list in parts (one source file a part, small
// enough that none takes long to compile).
#pragma once

// clang-format off
// three to six men, the rows before the six-man classes
#define TB_ROWS_SMALL_1A(X) \
  X(1, Kpk, "kpk", 0, 0, 0) \
  X(2, Knk, "knk", 0, 0, 0) \
  X(3, Kbk, "kbk", 0, 0, 0) \
  X(4, Krk, "krk", 0, 6, 0) \
  X(5, Kqk, "kqk", 0, 6, 0) \
  X(6, Kpkp, "kpkp", 0, 0, 0) \
  X(7, Knkp, "knkp", 0, 0, 0) \
  X(8, Knkn, "knkn", 1, 0, 0) \
  X(9, Kbkp, "kbkp", 0, 0, 0) \
  X(10, Kbkn, "kbkn", 0, 0, 0) \
  X(11, Kbkb, "kbkb", 1, 0, 0) \
  X(12, Krkp, "krkp", 0, 96, 0) \
  X(13, Krkn, "krkn", 0, 0, 0) \
  X(14, Krkb, "krkb", 0, 0, 0) \
  X(15, Krkr, "krkr", 1, 0, 0) \
  X(16, Kqkp, "kqkp", 0, 96, 0) \
  X(17, Kqkn, "kqkn", 0, 0, 0)
// A white-to-move row without black men has no plain men, so its plain product is 1 and the
// shortfall counts group values directly: Krrk drops the last 339. With Black to move and no pawns
// the group is empty and each king pair spans the white men, 62 * 61 = 3782 entries for Kbnk. With
// white pawns, as in Kppk, those pawns become Black's group instead (enumeration kind 0).
#define TB_ROWS_SMALL_1B(X) \
  X(18, Kqkb, "kqkb", 0, 0, 0) \
  X(19, Kqkr, "kqkr", 0, 0, 0) \
  X(20, Kqkq, "kqkq", 1, 0, 0) \
  X(21, Kppk, "kppk", 0, 0, 0) \
  X(22, Knpk, "knpk", 0, 0, 0) \
  X(23, Knnk, "knnk", 0, 0, 0) \
  X(24, Kbpk, "kbpk", 0, 0, 0) \
  X(25, Kbnk, "kbnk", 0, 1, 0) \
  X(26, Kbbk, "kbbk", 0, 0, 0) \
  X(27, Krpk, "krpk", 0, 94, 0) \
  X(28, Krnk, "krnk", 0, 0, 0) \
  X(29, Krbk, "krbk", 0, 0, 0) \
  X(30, Krrk, "krrk", 0, 339, 0) \
  X(31, Kqpk, "kqpk", 0, 94, 0) \
  X(32, Kqnk, "kqnk", 0, 0, 0) \
  X(33, Kqbk, "kqbk", 0, 0, 0) \
  X(34, Kqrk, "kqrk", 0, 366, 0)
// Kppkr and Kppkq fall short on side 1, where the lone black piece is the group and the two white
// pawns are plain men: C(48, 2) = 1128 numbers per group value, so 2256 removes the last two
// values. Kppkp adds an en passant region of 1806 * 616 on both sides, 616 being 44 squares for
// the remaining pawn times 14 capture codes.
#define TB_ROWS_SMALL_1C(X) \
  X(35, Kqqk, "kqqk", 0, 333, 0) \
  X(36, Kppkp, "kppkp", 0, 1, 0) \
  X(37, Kppkn, "kppkn", 0, 0, 0) \
  X(38, Kppkb, "kppkb", 0, 0, 0) \
  X(39, Kppkr, "kppkr", 0, 0, 2256) \
  X(40, Kppkq, "kppkq", 0, 0, 2256) \
  X(41, Knpkp, "knpkp", 0, 0, 0) \
  X(42, Knpkn, "knpkn", 0, 0, 0) \
  X(43, Knpkb, "knpkb", 0, 0, 0) \
  X(44, Knpkr, "knpkr", 0, 0, 0) \
  X(45, Knpkq, "knpkq", 0, 0, 0) \
  X(46, Knnkp, "knnkp", 0, 0, 0) \
  X(47, Knnkn, "knnkn", 0, 0, 0) \
  X(48, Knnkb, "knnkb", 0, 0, 0) \
  X(49, Knnkr, "knnkr", 0, 0, 0) \
  X(50, Knnkq, "knnkq", 0, 0, 0)
// The parts are joined without a separator because X brings its own: TOLVAK_TB_ROW_INFO ends in a
// comma, while the declaring and defining macros expand to complete declarations or functions.
#define TB_ROWS_SMALL_1(X) TB_ROWS_SMALL_1A(X) TB_ROWS_SMALL_1B(X) TB_ROWS_SMALL_1C(X)
// Kbnkp and Kbnkn both lose a single group value, but it is worth 48 entries with a plain pawn and
// 64 - 4 = 60 with a plain piece. Krpkp has an en passant region behind its ordinary one, so its
// 28 comes off the end of that region: two group values of 14 codes each.
#define TB_ROWS_SMALL_2A(X) \
  X(51, Kbpkp, "kbpkp", 0, 0, 0) \
  X(52, Kbpkn, "kbpkn", 0, 0, 0) \
  X(53, Kbpkb, "kbpkb", 0, 0, 0) \
  X(54, Kbpkr, "kbpkr", 0, 0, 0) \
  X(55, Kbpkq, "kbpkq", 0, 0, 0) \
  X(56, Kbnkp, "kbnkp", 0, 48, 0) \
  X(57, Kbnkn, "kbnkn", 0, 60, 0) \
  X(58, Kbnkb, "kbnkb", 0, 60, 0) \
  X(59, Kbnkr, "kbnkr", 0, 60, 0) \
  X(60, Kbnkq, "kbnkq", 0, 60, 0) \
  X(61, Kbbkp, "kbbkp", 0, 0, 0) \
  X(62, Kbbkn, "kbbkn", 0, 0, 0) \
  X(63, Kbbkb, "kbbkb", 0, 0, 0) \
  X(64, Kbbkr, "kbbkr", 0, 0, 0) \
  X(65, Kbbkq, "kbbkq", 0, 0, 0) \
  X(66, Krpkp, "krpkp", 0, 28, 0) \
  X(67, Krpkn, "krpkn", 0, 0, 0)
// Krrkp drops 117 group values of 48 entries, 5616 in all, while Krrkn, Krrkb and Krrkr keep their
// full range with the same white group. A shortfall therefore cannot be worked out from the group
// alone and must be entered per row.
#define TB_ROWS_SMALL_2B(X) \
  X(68, Krpkb, "krpkb", 0, 0, 0) \
  X(69, Krpkr, "krpkr", 0, 0, 0) \
  X(70, Krpkq, "krpkq", 0, 0, 0) \
  X(71, Krnkp, "krnkp", 0, 0, 0) \
  X(72, Krnkn, "krnkn", 0, 0, 0) \
  X(73, Krnkb, "krnkb", 0, 0, 0) \
  X(74, Krnkr, "krnkr", 0, 0, 0) \
  X(75, Krnkq, "krnkq", 0, 0, 0) \
  X(76, Krbkp, "krbkp", 0, 0, 0) \
  X(77, Krbkn, "krbkn", 0, 0, 0) \
  X(78, Krbkb, "krbkb", 0, 0, 0) \
  X(79, Krbkr, "krbkr", 0, 0, 0) \
  X(80, Krbkq, "krbkq", 0, 0, 0) \
  X(81, Krrkp, "krrkp", 0, 5616, 0) \
  X(82, Krrkn, "krrkn", 0, 0, 0) \
  X(83, Krrkb, "krrkb", 0, 0, 0) \
  X(84, Krrkr, "krrkr", 0, 0, 0)
// With Black to move, the en passant region of Kqpkp has 1806 * 812 numbers: the queen can stand
// on 64 - 6 = 58 squares, leaving out both kings, both pawns, the en passant square and the square
// behind it, and each placement has 14 codes.
#define TB_ROWS_SMALL_2C(X) \
  X(85, Krrkq, "krrkq", 0, 0, 0) \
  X(86, Kqpkp, "kqpkp", 0, 28, 0) \
  X(87, Kqpkn, "kqpkn", 0, 0, 0) \
  X(88, Kqpkb, "kqpkb", 0, 0, 0) \
  X(89, Kqpkr, "kqpkr", 0, 0, 0) \
  X(90, Kqpkq, "kqpkq", 0, 0, 0) \
  X(91, Kqnkp, "kqnkp", 0, 0, 0) \
  X(92, Kqnkn, "kqnkn", 0, 0, 0) \
  X(93, Kqnkb, "kqnkb", 0, 0, 0) \
  X(94, Kqnkr, "kqnkr", 0, 0, 0) \
  X(95, Kqnkq, "kqnkq", 0, 0, 0) \
  X(96, Kqbkp, "kqbkp", 0, 0, 0) \
  X(97, Kqbkn, "kqbkn", 0, 0, 0) \
  X(98, Kqbkb, "kqbkb", 0, 0, 0) \
  X(99, Kqbkr, "kqbkr", 0, 0, 0) \
  X(100, Kqbkq, "kqbkq", 0, 0, 0)
// Side 0 and side 1 of a row are counted separately, so a change to one shortfall moves only that
// side's entry count and the range guard of that side's function.
#define TB_ROWS_SMALL_2(X) TB_ROWS_SMALL_2A(X) TB_ROWS_SMALL_2B(X) TB_ROWS_SMALL_2C(X)
// Kqrkp lacks 123 * 48 = 5904 entries and Kqqkp 115 * 48 = 5520. From Kpppk on, White to move has
// a three-man group and no plain men, so the 47 of Kbnpk is 47 group values; the six-man rows with
// the same group multiply it by 59.
#define TB_ROWS_SMALL_3A(X) \
  X(101, Kqrkp, "kqrkp", 0, 5904, 0) \
  X(102, Kqrkn, "kqrkn", 0, 60, 0) \
  X(103, Kqrkb, "kqrkb", 0, 60, 0) \
  X(104, Kqrkr, "kqrkr", 0, 60, 0) \
  X(105, Kqrkq, "kqrkq", 0, 60, 0) \
  X(106, Kqqkp, "kqqkp", 0, 5520, 0) \
  X(107, Kqqkn, "kqqkn", 0, 0, 0) \
  X(108, Kqqkb, "kqqkb", 0, 0, 0) \
  X(109, Kqqkr, "kqqkr", 0, 0, 0) \
  X(110, Kqqkq, "kqqkq", 0, 0, 0) \
  X(111, Kpppk, "kpppk", 0, 0, 0) \
  X(112, Knppk, "knppk", 0, 0, 0) \
  X(113, Knnpk, "knnpk", 0, 0, 0) \
  X(114, Knnnk, "knnnk", 0, 0, 0) \
  X(115, Kbppk, "kbppk", 0, 0, 0) \
  X(116, Kbnpk, "kbnpk", 0, 47, 0) \
  X(117, Kbnnk, "kbnnk", 0, 2, 0)
// Black to move against three pieces uses the singles-first layout. In Krrbk the bishop is placed
// first with radix 62 and the two rooks then have C(61, 2) = 1830, but the rook digit is the major
// one: plain = rooks * 62 + bishop. Placement order and digit order differ on purpose, so neither
// can be changed alone.
#define TB_ROWS_SMALL_3B(X) \
  X(118, Kbbpk, "kbbpk", 0, 0, 0) \
  X(119, Kbbnk, "kbbnk", 0, 2, 0) \
  X(120, Kbbbk, "kbbbk", 0, 0, 0) \
  X(121, Krppk, "krppk", 0, 2, 0) \
  X(122, Krnpk, "krnpk", 0, 0, 0) \
  X(123, Krnnk, "krnnk", 0, 1, 0) \
  X(124, Krbpk, "krbpk", 0, 0, 0) \
  X(125, Krbnk, "krbnk", 0, 2, 0) \
  X(126, Krbbk, "krbbk", 0, 1, 0) \
  X(127, Krrpk, "krrpk", 0, 5499, 0) \
  X(128, Krrnk, "krrnk", 0, 0, 0) \
  X(129, Krrbk, "krrbk", 0, 0, 0) \
  X(130, Krrrk, "krrrk", 0, 9416, 0) \
  X(131, Kqppk, "kqppk", 0, 2, 0) \
  X(132, Kqnpk, "kqnpk", 0, 0, 0) \
  X(133, Kqnnk, "kqnnk", 0, 1, 0) \
  X(134, Kqbpk, "kqbpk", 0, 0, 0)
// The six-man rows start at Knnknn and still use the generic rule. Kbnknn loses one group value of
// C(60, 2) = 1770 entries on side 0; Kbbkbn loses the same amount on side 1, because there the
// bishop and knight belong to Black.
#define TB_ROWS_SMALL_3C(X) \
  X(135, Kqbnk, "kqbnk", 0, 2, 0) \
  X(136, Kqbbk, "kqbbk", 0, 1, 0) \
  X(137, Kqrpk, "kqrpk", 0, 5781, 0) \
  X(138, Kqrnk, "kqrnk", 0, 60, 0) \
  X(139, Kqrbk, "kqrbk", 0, 61, 0) \
  X(140, Kqrrk, "kqrrk", 0, 20008, 0) \
  X(141, Kqqpk, "kqqpk", 0, 5405, 0) \
  X(142, Kqqnk, "kqqnk", 0, 0, 0) \
  X(143, Kqqbk, "kqqbk", 0, 0, 0) \
  X(144, Kqqrk, "kqqrk", 0, 19986, 0) \
  X(145, Kqqqk, "kqqqk", 0, 9083, 0) \
  X(146, Knnknn, "knnknn", 1, 0, 0) \
  X(147, Kbnknn, "kbnknn", 0, 1770, 0) \
  X(148, Kbbknn, "kbbknn", 0, 0, 0) \
  X(149, Kbbkbn, "kbbkbn", 0, 0, 1770) \
  X(150, Kbbkbb, "kbbkbb", 1, 0, 0)
#define TB_ROWS_SMALL_3(X) TB_ROWS_SMALL_3A(X) TB_ROWS_SMALL_3B(X) TB_ROWS_SMALL_3C(X)
// The side of a shortfall follows the side whose men form the group: 1770 is in the second column
// for Krrkbn (Black's bishop and knight) and in the first for Kqrknn (White's queen and rook).
#define TB_ROWS_SMALL_4A(X) \
  X(151, Krnknn, "krnknn", 2, 0, 0) \
  X(152, Krnkbb, "krnkbb", 2, 0, 0) \
  X(153, Krbknn, "krbknn", 2, 0, 0) \
  X(154, Krbkbb, "krbkbb", 0, 0, 0) \
  X(155, Krrknn, "krrknn", 0, 0, 0) \
  X(156, Krrkbn, "krrkbn", 0, 0, 1770) \
  X(157, Krrkbb, "krrkbb", 0, 0, 0) \
  X(158, Krrkrn, "krrkrn", 0, 0, 0) \
  X(159, Krrkrb, "krrkrb", 0, 0, 0) \
  X(160, Krrkrr, "krrkrr", 1, 0, 0) \
  X(161, Kqnknn, "kqnknn", 0, 0, 0) \
  X(162, Kqnkbb, "kqnkbb", 0, 0, 0) \
  X(163, Kqnkrr, "kqnkrr", 2, 0, 0) \
  X(164, Kqbknn, "kqbknn", 0, 0, 0) \
  X(165, Kqbkbb, "kqbkbb", 0, 0, 0) \
  X(166, Kqbkrr, "kqbkrr", 0, 0, 0) \
  X(167, Kqrknn, "kqrknn", 0, 1770, 0)
// Kbnkbn loses one group value on each side, worth 60 * 59 = 3540 since its two plain men are of
// different kinds. Symmetric rows of this class still compute both sides directly: forwarding
// Black to White is limited to the two-against-two class with pawns.
#define TB_ROWS_SMALL_4B(X) \
  X(168, Kqrkbb, "kqrkbb", 0, 1770, 0) \
  X(169, Kqrkrr, "kqrkrr", 0, 1770, 0) \
  X(170, Kqqknn, "kqqknn", 0, 0, 0) \
  X(171, Kqqkbn, "kqqkbn", 0, 0, 1770) \
  X(172, Kqqkbb, "kqqkbb", 0, 0, 0) \
  X(173, Kqqkrn, "kqqkrn", 0, 0, 0) \
  X(174, Kqqkrb, "kqqkrb", 0, 0, 0) \
  X(175, Kqqkrr, "kqqkrr", 0, 0, 0) \
  X(176, Kqqkqn, "kqqkqn", 0, 0, 0) \
  X(177, Kqqkqb, "kqqkqb", 0, 0, 0) \
  X(178, Kqqkqr, "kqqkqr", 0, 0, 1770) \
  X(179, Kqqkqq, "kqqkqq", 1, 0, 0) \
  X(180, Kbnkbn, "kbnkbn", 1, 3540, 3540) \
  X(181, Krnkrn, "krnkrn", 1, 0, 0) \
  X(182, Krbkrb, "krbkrb", 1, 0, 0) \
  X(183, Kqnkqn, "kqnkqn", 1, 0, 0) \
  X(184, Kqbkqb, "kqbkqb", 1, 0, 0)
// Kqrkbn shows both columns at work: each side's own group has a missing last value of 3540
// entries. Kqrkrn misses it only with White to move, Krnkbn only with Black to move.
#define TB_ROWS_SMALL_4C(X) \
  X(185, Kqrkqr, "kqrkqr", 1, 3540, 3540) \
  X(186, Krnkbn, "krnkbn", 6, 0, 3540) \
  X(187, Krbkbn, "krbkbn", 4, 0, 3540) \
  X(188, Krbkrn, "krbkrn", 0, 0, 0) \
  X(189, Kqnkbn, "kqnkbn", 0, 0, 3540) \
  X(190, Kqnkrn, "kqnkrn", 4, 0, 0) \
  X(191, Kqnkrb, "kqnkrb", 4, 0, 0) \
  X(192, Kqbkbn, "kqbkbn", 0, 0, 3540) \
  X(193, Kqbkrn, "kqbkrn", 4, 0, 0) \
  X(194, Kqbkrb, "kqbkrb", 4, 0, 0) \
  X(195, Kqbkqn, "kqbkqn", 0, 0, 0) \
  X(196, Kqrkbn, "kqrkbn", 0, 3540, 3540) \
  X(197, Kqrkrn, "kqrkrn", 0, 3540, 0) \
  X(198, Kqrkrb, "kqrkrb", 0, 3540, 0) \
  X(199, Kqrkqn, "kqrkqn", 0, 3540, 0) \
  X(200, Kqrkqb, "kqrkqb", 0, 3540, 0)
#define TB_ROWS_SMALL_4(X) TB_ROWS_SMALL_4A(X) TB_ROWS_SMALL_4B(X) TB_ROWS_SMALL_4C(X)
// Ids in this list must stay at 200 or below. MakeRow picks the class from the id, not from the
// list, so a higher one would be numbered by another class's layout and en passant formulas.
#define TB_ROWS_SMALL(X) TB_ROWS_SMALL_1(X) TB_ROWS_SMALL_2(X) TB_ROWS_SMALL_3(X) TB_ROWS_SMALL_4(X)

// two against two with pawns
#define TB_ROWS_TWO_TWO_PAWNS_1(X) \
  X(201, Kppkpp, "kppkpp", 3, 1, 1) \
  X(202, Knpkpp, "knpkpp", 6, 0, 0) \
  X(203, Knpknp, "knpknp", 5, 0, 0) \
  X(204, Knnkpp, "knnkpp", 2, 0, 0) \
  X(205, Knnknp, "knnknp", 6, 0, 0) \
  X(206, Kbpkpp, "kbpkpp", 6, 0, 0) \
  X(207, Kbpknp, "kbpknp", 6, 0, 0) \
  X(208, Kbpknn, "kbpknn", 6, 0, 0) \
  X(209, Kbpkbp, "kbpkbp", 5, 0, 0) \
  X(210, Kbnkpp, "kbnkpp", 6, 1128, 0) \
  X(211, Kbnknp, "kbnknp", 6, 2832, 0) \
  X(212, Kbnkbp, "kbnkbp", 4, 2832, 0) \
  X(213, Kbbkpp, "kbbkpp", 0, 0, 0) \
  X(214, Kbbknp, "kbbknp", 6, 0, 0) \
  X(215, Kbbkbp, "kbbkbp", 4, 0, 0) \
  X(216, Krpkpp, "krpkpp", 6, 1232, 0) \
  X(217, Krpknp, "krpknp", 6, 0, 0) \
  X(218, Krpknn, "krpknn", 6, 0, 0) \
  X(219, Krpkbp, "krpkbp", 6, 0, 0) \
  X(220, Krpkbn, "krpkbn", 6, 0, 2832) \
  X(221, Krpkbb, "krpkbb", 6, 0, 0) \
  X(222, Krpkrp, "krpkrp", 5, 0, 0)
// Krrkpp misses 117 group values of C(48, 2) = 1128 entries, 131976 together. The 54 of Krnkrp,
// Krbkrp and Krrkrp on side 1 is less than one group value (3540 or 1770 entries), so the last
// value is partly stored and the entry count is not a multiple of the plain product.
#define TB_ROWS_TWO_TWO_PAWNS_2(X) \
  X(223, Krnkpp, "krnkpp", 6, 0, 0) \
  X(224, Krnknp, "krnknp", 6, 0, 0) \
  X(225, Krnkbp, "krnkbp", 6, 0, 0) \
  X(226, Krnkrp, "krnkrp", 4, 0, 54) \
  X(227, Krbkpp, "krbkpp", 6, 0, 0) \
  X(228, Krbknp, "krbknp", 6, 0, 0) \
  X(229, Krbkbp, "krbkbp", 4, 0, 0) \
  X(230, Krbkrp, "krbkrp", 4, 0, 54) \
  X(231, Krrkpp, "krrkpp", 2, 131976, 0) \
  X(232, Krrknp, "krrknp", 6, 0, 0) \
  X(233, Krrkbp, "krrkbp", 4, 0, 0) \
  X(234, Krrkrp, "krrkrp", 4, 0, 54) \
  X(235, Kqpkpp, "kqpkpp", 6, 1232, 0) \
  X(236, Kqpknp, "kqpknp", 4, 0, 0) \
  X(237, Kqpknn, "kqpknn", 4, 0, 0) \
  X(238, Kqpkbp, "kqpkbp", 4, 0, 0) \
  X(239, Kqpkbn, "kqpkbn", 4, 0, 2832) \
  X(240, Kqpkbb, "kqpkbb", 4, 0, 0) \
  X(241, Kqpkrp, "kqpkrp", 4, 0, 0) \
  X(242, Kqpkrn, "kqpkrn", 4, 0, 0) \
  X(243, Kqpkrb, "kqpkrb", 6, 0, 0) \
  X(244, Kqpkrr, "kqpkrr", 6, 0, 0)
// Kqpkqp has the symmetric bit, so its Btm function swaps the two lists, flips the invert flag and
// uses the side 0 numbering. The guard still compares with the side 1 entry count, so both
// shortfalls of such a row must agree.
#define TB_ROWS_TWO_TWO_PAWNS_3(X) \
  X(245, Kqpkqp, "kqpkqp", 7, 0, 0) \
  X(246, Kqnkpp, "kqnkpp", 6, 0, 0) \
  X(247, Kqnknp, "kqnknp", 4, 0, 0) \
  X(248, Kqnkbp, "kqnkbp", 4, 0, 0) \
  X(249, Kqnkrp, "kqnkrp", 4, 0, 54) \
  X(250, Kqnkqp, "kqnkqp", 6, 0, 54) \
  X(251, Kqbkpp, "kqbkpp", 4, 0, 0) \
  X(252, Kqbknp, "kqbknp", 4, 0, 0) \
  X(253, Kqbkbp, "kqbkbp", 4, 0, 0) \
  X(254, Kqbkrp, "kqbkrp", 4, 0, 54) \
  X(255, Kqbkqp, "kqbkqp", 6, 0, 54) \
  X(256, Kqrkpp, "kqrkpp", 4, 138744, 0) \
  X(257, Kqrknp, "kqrknp", 4, 2832, 0) \
  X(258, Kqrkbp, "kqrkbp", 4, 2832, 0) \
  X(259, Kqrkrp, "kqrkrp", 4, 2832, 54) \
  X(260, Kqrkqp, "kqrkqp", 6, 2832, 54) \
  X(261, Kqqkpp, "kqqkpp", 0, 129720, 0) \
  X(262, Kqqknp, "kqqknp", 4, 0, 0) \
  X(263, Kqqkbp, "kqqkbp", 4, 0, 0) \
  X(264, Kqqkrp, "kqqkrp", 4, 0, 54) \
  X(265, Kqqkqp, "kqqkqp", 4, 0, 54)
// This class makes the plain pawns the major digit. In Kqrkrp with White to move, the pawn has
// radix 48 and the rook 64 - 5 = 59, so the index is group * 2832 + pawn * 59 + rook, and the
// shortfall of 2832 is one group value.
#define TB_ROWS_TWO_TWO_PAWNS(X) TB_ROWS_TWO_TWO_PAWNS_1(X) TB_ROWS_TWO_TWO_PAWNS_2(X) TB_ROWS_TWO_TWO_PAWNS_3(X)

// three against one without pawns
#define TB_ROWS_THREE_ONE_PAWNLESS_1A(X) \
  X(266, Knnnkn, "knnnkn", 0, 0, 0) \
  X(267, Kbnnkn, "kbnnkn", 0, 118, 0) \
  X(268, Kbbnkn, "kbbnkn", 0, 118, 0) \
  X(269, Kbbbkn, "kbbbkn", 0, 0, 0) \
  X(270, Krnnkn, "krnnkn", 0, 59, 0) \
  X(271, Krbbkn, "krbbkn", 0, 59, 0) \
  X(272, Krrnkn, "krrnkn", 0, 0, 0) \
  X(273, Krrbkn, "krrbkn", 0, 0, 0) \
  X(274, Krrrkn, "krrrkn", 0, 0, 0) \
  X(275, Kqnnkn, "kqnnkn", 0, 59, 0) \
  X(276, Kqbbkn, "kqbbkn", 0, 59, 0) \
  X(277, Kqrrkn, "kqrrkn", 0, 118, 0) \
  X(278, Kqqnkn, "kqqnkn", 0, 0, 0) \
  X(279, Kqqbkn, "kqqbkn", 0, 0, 0)
// Three group men and two kings leave 59 squares for the lone black piece, so 59 is one missing
// group value and 118 is two. Kqqrkb shows the smaller table is no guide: it lacks two group
// values where Kqqrk lacks 19986.
#define TB_ROWS_THREE_ONE_PAWNLESS_1B(X) \
  X(280, Kqqrkn, "kqqrkn", 0, 118, 0) \
  X(281, Kqqqkn, "kqqqkn", 0, 0, 0) \
  X(282, Knnnkb, "knnnkb", 0, 0, 0) \
  X(283, Kbnnkb, "kbnnkb", 0, 118, 0) \
  X(284, Kbbnkb, "kbbnkb", 0, 118, 0) \
  X(285, Kbbbkb, "kbbbkb", 0, 0, 0) \
  X(286, Krnnkb, "krnnkb", 0, 59, 0) \
  X(287, Krbbkb, "krbbkb", 0, 59, 0) \
  X(288, Krrnkb, "krrnkb", 0, 0, 0) \
  X(289, Krrbkb, "krrbkb", 0, 0, 0) \
  X(290, Krrrkb, "krrrkb", 0, 0, 0) \
  X(291, Kqnnkb, "kqnnkb", 0, 59, 0) \
  X(292, Kqbbkb, "kqbbkb", 0, 59, 0)
#define TB_ROWS_THREE_ONE_PAWNLESS_1(X) TB_ROWS_THREE_ONE_PAWNLESS_1A(X) TB_ROWS_THREE_ONE_PAWNLESS_1B(X)
// With Black to move the lone piece is the group and White's men are plain. Kqrrkb places the
// queen on 61 squares, then the rooks in C(60, 2) = 1770 ways, giving 107970 numbers per group
// value.
#define TB_ROWS_THREE_ONE_PAWNLESS_2A(X) \
  X(293, Kqrrkb, "kqrrkb", 0, 118, 0) \
  X(294, Kqqnkb, "kqqnkb", 0, 0, 0) \
  X(295, Kqqbkb, "kqqbkb", 0, 0, 0) \
  X(296, Kqqrkb, "kqqrkb", 0, 118, 0) \
  X(297, Kqqqkb, "kqqqkb", 0, 0, 0) \
  X(298, Knnnkr, "knnnkr", 0, 0, 0) \
  X(299, Kbnnkr, "kbnnkr", 0, 118, 0) \
  X(300, Kbbnkr, "kbbnkr", 0, 118, 0) \
  X(301, Kbbbkr, "kbbbkr", 0, 0, 0) \
  X(302, Krnnkr, "krnnkr", 0, 59, 0) \
  X(303, Krbbkr, "krbbkr", 0, 59, 0) \
  X(304, Krrnkr, "krrnkr", 0, 0, 0) \
  X(305, Krrbkr, "krrbkr", 0, 0, 0) \
  X(306, Krrrkr, "krrrkr", 0, 0, 0)
// Three like plain men share one digit. In Kqqqkr with Black to move it has C(61, 3) = 35990
// values; the highest squares 58, 59, 60 give 58 + 1711 + 34220 = 35989, which only works because
// the men are sorted ascending first.
#define TB_ROWS_THREE_ONE_PAWNLESS_2B(X) \
  X(307, Kqnnkr, "kqnnkr", 0, 59, 0) \
  X(308, Kqbbkr, "kqbbkr", 0, 59, 0) \
  X(309, Kqrrkr, "kqrrkr", 0, 118, 0) \
  X(310, Kqqnkr, "kqqnkr", 0, 0, 0) \
  X(311, Kqqbkr, "kqqbkr", 0, 0, 0) \
  X(312, Kqqrkr, "kqqrkr", 0, 118, 0) \
  X(313, Kqqqkr, "kqqqkr", 0, 0, 0) \
  X(314, Knnnkq, "knnnkq", 0, 0, 0) \
  X(315, Kbnnkq, "kbnnkq", 0, 118, 0) \
  X(316, Kbbnkq, "kbbnkq", 0, 118, 0) \
  X(317, Kbbbkq, "kbbbkq", 0, 0, 0) \
  X(318, Krnnkq, "krnnkq", 0, 59, 0) \
  X(319, Krbbkq, "krbbkq", 0, 59, 0)
#define TB_ROWS_THREE_ONE_PAWNLESS_2(X) TB_ROWS_THREE_ONE_PAWNLESS_2A(X) TB_ROWS_THREE_ONE_PAWNLESS_2B(X)
#define TB_ROWS_THREE_ONE_PAWNLESS_3A(X) \
  X(320, Krrnkq, "krrnkq", 0, 0, 0) \
  X(321, Krrbkq, "krrbkq", 0, 0, 0) \
  X(322, Krrrkq, "krrrkq", 0, 0, 0) \
  X(323, Kqnnkq, "kqnnkq", 0, 59, 0) \
  X(324, Kqbbkq, "kqbbkq", 0, 59, 0) \
  X(325, Kqrrkq, "kqrrkq", 0, 118, 0) \
  X(326, Kqqnkq, "kqqnkq", 0, 0, 0) \
  X(327, Kqqbkq, "kqqbkq", 0, 0, 0) \
  X(328, Kqqrkq, "kqqrkq", 0, 118, 0) \
  X(329, Kqqqkq, "kqqqkq", 0, 0, 0) \
  X(330, Krbnkn, "krbnkn", 0, 118, 0) \
  X(331, Kqbnkn, "kqbnkn", 0, 118, 0) \
  X(332, Kqrnkn, "kqrnkn", 0, 3540, 0)
// The 3599 here is 61 group values of 59 entries, against 60 * 59 = 3540 for the queen, rook and
// knight rows. Flag 4 on Kqbnkq does not alter its numbers, as the index arithmetic tests only bit
// 1.
#define TB_ROWS_THREE_ONE_PAWNLESS_3B(X) \
  X(333, Kqrbkn, "kqrbkn", 0, 3599, 0) \
  X(334, Krbnkb, "krbnkb", 0, 118, 0) \
  X(335, Kqbnkb, "kqbnkb", 0, 118, 0) \
  X(336, Kqrnkb, "kqrnkb", 0, 3540, 0) \
  X(337, Kqrbkb, "kqrbkb", 0, 3599, 0) \
  X(338, Krbnkr, "krbnkr", 0, 118, 0) \
  X(339, Kqbnkr, "kqbnkr", 0, 118, 0) \
  X(340, Kqrnkr, "kqrnkr", 0, 3540, 0) \
  X(341, Kqrbkr, "kqrbkr", 0, 3599, 0) \
  X(342, Krbnkq, "krbnkq", 0, 118, 0) \
  X(343, Kqbnkq, "kqbnkq", 4, 118, 0) \
  X(344, Kqrnkq, "kqrnkq", 0, 3540, 0) \
  X(345, Kqrbkq, "kqrbkq", 0, 3599, 0)
#define TB_ROWS_THREE_ONE_PAWNLESS_3(X) TB_ROWS_THREE_ONE_PAWNLESS_3A(X) TB_ROWS_THREE_ONE_PAWNLESS_3B(X)
#define TB_ROWS_THREE_ONE_PAWNLESS(X) TB_ROWS_THREE_ONE_PAWNLESS_1(X) TB_ROWS_THREE_ONE_PAWNLESS_2(X) TB_ROWS_THREE_ONE_PAWNLESS_3(X)

// three against one with pawns
#define TB_ROWS_THREE_ONE_PAWNS_1A(X) \
  X(346, Kpppkp, "kpppkp", 2, 1, 0) \
  X(347, Knppkp, "knppkp", 6, 1, 0) \
  X(348, Knnpkp, "knnpkp", 4, 0, 0) \
  X(349, Knnnkp, "knnnkp", 0, 0, 0) \
  X(350, Kbppkp, "kbppkp", 6, 1, 0) \
  X(351, Kbnpkp, "kbnpkp", 6, 14, 0) \
  X(352, Kbnnkp, "kbnnkp", 4, 96, 0) \
  X(353, Kbbpkp, "kbbpkp", 6, 0, 0) \
  X(354, Kbbnkp, "kbbnkp", 4, 96, 0) \
  X(355, Kbbbkp, "kbbbkp", 0, 0, 0) \
  X(356, Krppkp, "krppkp", 6, 1233, 0)
// Where both sides have pawns the shortfall comes off the en passant region: Krrpkp lacks 117 * 14
// = 1638, and Kqppkp lacks 2 * 616 + 1 = 1233, where 616 is 44 squares of the other pawn times 14.
// Krrrkp has no white pawn and so no such region; its 161472 is 3364 * 48 ordinary entries.
#define TB_ROWS_THREE_ONE_PAWNS_1B(X) \
  X(357, Krnpkp, "krnpkp", 6, 0, 0) \
  X(358, Krnnkp, "krnnkp", 4, 48, 0) \
  X(359, Krbpkp, "krbpkp", 6, 0, 0) \
  X(360, Krbnkp, "krbnkp", 4, 96, 0) \
  X(361, Krbbkp, "krbbkp", 4, 48, 0) \
  X(362, Krrpkp, "krrpkp", 6, 1638, 0) \
  X(363, Krrnkp, "krrnkp", 4, 0, 0) \
  X(364, Krrbkp, "krrbkp", 4, 0, 0) \
  X(365, Krrrkp, "krrrkp", 0, 161472, 0) \
  X(366, Kqppkp, "kqppkp", 6, 1233, 0) \
  X(367, Kqnpkp, "kqnpkp", 6, 0, 0)
// Kqrpkp loses 123 * 14 = 1722 en passant entries, while Kqrnkp and Kqrbkp lose 60 and 61 group
// values of 48 each.
#define TB_ROWS_THREE_ONE_PAWNS_1C(X) \
  X(368, Kqnnkp, "kqnnkp", 4, 48, 0) \
  X(369, Kqbpkp, "kqbpkp", 6, 0, 0) \
  X(370, Kqbnkp, "kqbnkp", 4, 96, 0) \
  X(371, Kqbbkp, "kqbbkp", 4, 48, 0) \
  X(372, Kqrpkp, "kqrpkp", 4, 1722, 0) \
  X(373, Kqrnkp, "kqrnkp", 4, 2880, 0) \
  X(374, Kqrbkp, "kqrbkp", 4, 2928, 0) \
  X(375, Kqrrkp, "kqrrkp", 4, 331536, 0) \
  X(376, Kqqpkp, "kqqpkp", 4, 1610, 0) \
  X(377, Kqqnkp, "kqqnkp", 4, 0, 0)
#define TB_ROWS_THREE_ONE_PAWNS_1(X) TB_ROWS_THREE_ONE_PAWNS_1A(X) TB_ROWS_THREE_ONE_PAWNS_1B(X) TB_ROWS_THREE_ONE_PAWNS_1C(X)
// From Kpppkn on Black has no pawn, so there is no en passant region. Kbnpkn lacks 47 group values
// of 59 entries, 2773 in all.
#define TB_ROWS_THREE_ONE_PAWNS_2A(X) \
  X(378, Kqqbkp, "kqqbkp", 4, 0, 0) \
  X(379, Kqqrkp, "kqqrkp", 4, 331392, 0) \
  X(380, Kqqqkp, "kqqqkp", 0, 155952, 0) \
  X(381, Kpppkn, "kpppkn", 0, 0, 0) \
  X(382, Knppkn, "knppkn", 4, 0, 0) \
  X(383, Knnpkn, "knnpkn", 4, 0, 0) \
  X(384, Kbppkn, "kbppkn", 4, 0, 0) \
  X(385, Kbnpkn, "kbnpkn", 4, 2773, 0) \
  X(386, Kbbpkn, "kbbpkn", 4, 0, 0) \
  X(387, Krppkn, "krppkn", 4, 0, 0) \
  X(388, Krnpkn, "krnpkn", 4, 0, 0) \
  X(389, Krbpkn, "krbpkn", 4, 0, 0) \
  X(390, Krrpkn, "krrpkn", 4, 0, 0) \
  X(391, Kqppkn, "kqppkn", 4, 0, 0) \
  X(392, Kqnpkn, "kqnpkn", 4, 0, 0) \
  X(393, Kqbpkn, "kqbpkn", 4, 0, 0)
// Black to move places the higher kinds first and keeps the pawns as the lowest digit. In Kqrpkb
// the plain number is (queen * 59 + rook) * 48 + pawn, with the queen's radix 60 because kings,
// bishop and pawn are already placed.
#define TB_ROWS_THREE_ONE_PAWNS_2B(X) \
  X(394, Kqrpkn, "kqrpkn", 4, 2773, 0) \
  X(395, Kqqpkn, "kqqpkn", 4, 0, 0) \
  X(396, Kpppkb, "kpppkb", 0, 0, 0) \
  X(397, Knppkb, "knppkb", 4, 0, 0) \
  X(398, Knnpkb, "knnpkb", 4, 0, 0) \
  X(399, Kbppkb, "kbppkb", 4, 0, 0) \
  X(400, Kbnpkb, "kbnpkb", 4, 2773, 0) \
  X(401, Kbbpkb, "kbbpkb", 4, 0, 0) \
  X(402, Krppkb, "krppkb", 4, 0, 0) \
  X(403, Krnpkb, "krnpkb", 4, 0, 0) \
  X(404, Krbpkb, "krbpkb", 4, 0, 0) \
  X(405, Krrpkb, "krrpkb", 4, 0, 0) \
  X(406, Kqppkb, "kqppkb", 4, 0, 0) \
  X(407, Kqnpkb, "kqnpkb", 4, 0, 0) \
  X(408, Kqbpkb, "kqbpkb", 4, 0, 0) \
  X(409, Kqrpkb, "kqrpkb", 4, 2773, 0)
#define TB_ROWS_THREE_ONE_PAWNS_2(X) TB_ROWS_THREE_ONE_PAWNS_2A(X) TB_ROWS_THREE_ONE_PAWNS_2B(X)
// Kpppkr lacks two group values with Black to move, each holding C(48, 3) = 17296 pawn placements:
// 2 * 17296 = 34592.
#define TB_ROWS_THREE_ONE_PAWNS_3A(X) \
  X(410, Kqqpkb, "kqqpkb", 4, 0, 0) \
  X(411, Kpppkr, "kpppkr", 0, 0, 34592) \
  X(412, Knppkr, "knppkr", 4, 0, 0) \
  X(413, Knnpkr, "knnpkr", 4, 0, 0) \
  X(414, Kbppkr, "kbppkr", 6, 0, 0) \
  X(415, Kbnpkr, "kbnpkr", 6, 2773, 0) \
  X(416, Kbbpkr, "kbbpkr", 6, 0, 0) \
  X(417, Krppkr, "krppkr", 4, 0, 0) \
  X(418, Krnpkr, "krnpkr", 4, 0, 0) \
  X(419, Krbpkr, "krbpkr", 4, 0, 0) \
  X(420, Krrpkr, "krrpkr", 4, 0, 0) \
  X(421, Kqppkr, "kqppkr", 4, 0, 0) \
  X(422, Kqnpkr, "kqnpkr", 4, 0, 0) \
  X(423, Kqbpkr, "kqbpkr", 4, 0, 0) \
  X(424, Kqrpkr, "kqrpkr", 4, 2773, 0) \
  X(425, Kqqpkr, "kqqpkr", 4, 0, 0)
#define TB_ROWS_THREE_ONE_PAWNS_3B(X) \
  X(426, Kpppkq, "kpppkq", 2, 0, 34592) \
  X(427, Knppkq, "knppkq", 6, 0, 0) \
  X(428, Knnpkq, "knnpkq", 4, 0, 0) \
  X(429, Kbppkq, "kbppkq", 6, 0, 0) \
  X(430, Kbnpkq, "kbnpkq", 6, 2773, 0) \
  X(431, Kbbpkq, "kbbpkq", 6, 0, 0) \
  X(432, Krppkq, "krppkq", 6, 0, 0) \
  X(433, Krnpkq, "krnpkq", 6, 0, 0) \
  X(434, Krbpkq, "krbpkq", 6, 0, 0) \
  X(435, Krrpkq, "krrpkq", 6, 0, 0) \
  X(436, Kqppkq, "kqppkq", 6, 0, 0) \
  X(437, Kqnpkq, "kqnpkq", 6, 0, 0) \
  X(438, Kqbpkq, "kqbpkq", 6, 0, 0) \
  X(439, Kqrpkq, "kqrpkq", 6, 2773, 0) \
  X(440, Kqqpkq, "kqqpkq", 4, 0, 0)
#define TB_ROWS_THREE_ONE_PAWNS_3(X) TB_ROWS_THREE_ONE_PAWNS_3A(X) TB_ROWS_THREE_ONE_PAWNS_3B(X)
#define TB_ROWS_THREE_ONE_PAWNS(X) TB_ROWS_THREE_ONE_PAWNS_1(X) TB_ROWS_THREE_ONE_PAWNS_2(X) TB_ROWS_THREE_ONE_PAWNS_3(X)

// The four lists must expand in ascending id order without gaps. kRows is filled by position after
// its row 0 entry and then read by id, so a swapped or missing row would give the named functions
// another table's men and shortfalls. A missing row would also leave a default entry at the end
// without a compile error.
#define TB_TABLE_ROWS(X) TB_ROWS_SMALL(X) TB_ROWS_TWO_TWO_PAWNS(X) TB_ROWS_THREE_ONE_PAWNLESS(X) TB_ROWS_THREE_ONE_PAWNS(X)
// clang-format on
