#!/usr/bin/env python3
"""The statistics of ab.py against values worked by hand: Elo of a known score, the
SPRT bounds, and the sign and size of the log-likelihood ratio on obvious cases."""
import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ab  # noqa: E402


class Statistiques(unittest.TestCase):
    def test_elo_d_un_score(self):
        self.assertAlmostEqual(ab.elo_de_score(0.5), 0.0)
        # 3 to 1: 400 log10(3).
        self.assertAlmostEqual(ab.elo_de_score(0.75), 400 * math.log10(3), places=6)
        self.assertAlmostEqual(ab.score_de_elo(400 * math.log10(3)), 0.75)

    def test_intervalle_d_un_score_connu(self):
        # 30 wins, 40 draws, 30 losses: score 1/2, per-game deviation sqrt(0.15).
        elo, bas, haut = ab.elo_intervalle([30, 40, 30], ab.VALEURS_PARTIES)
        self.assertAlmostEqual(elo, 0.0)
        ecart = 1.96 * math.sqrt(0.15 / 100)
        self.assertAlmostEqual(haut, ab.elo_de_score(0.5 + ecart))
        self.assertAlmostEqual(bas, -haut)

    def test_bornes_du_sprt(self):
        bas, haut = ab.bornes_sprt(0.05, 0.05)
        self.assertAlmostEqual(haut, math.log(19))
        self.assertAlmostEqual(bas, -math.log(19))

    def test_llr_sur_des_cas_evidents(self):
        bas, haut = ab.bornes_sprt(0.05, 0.05)
        # Pairs: far more won than lost, then the reverse, then an even match.
        gagne = ab.llr([2, 10, 40, 60, 30], ab.VALEURS_PAIRES, 0, 10)
        perd = ab.llr([30, 60, 40, 10, 2], ab.VALEURS_PAIRES, 0, 10)
        egal = ab.llr([10, 40, 60, 40, 10], ab.VALEURS_PAIRES, 0, 10)
        self.assertGreater(gagne, haut)
        self.assertLess(perd, bas)
        # Even: halfway between the hypotheses' scores is 0; 0.5 lies below it.
        self.assertLess(egal, 0)
        self.assertGreater(egal, bas)
        # Exactly halfway between elo0 and elo1 the ratio is 0.
        m = (ab.score_de_elo(-5) + ab.score_de_elo(5)) / 2
        self.assertAlmostEqual(ab.llr([50, 50], [m - 0.1, m + 0.1], -5, 5), 0.0)

    def test_aucun_ecart_ne_divise_pas_par_zero(self):
        self.assertGreater(ab.llr([0, 0, 5, 0, 0], ab.VALEURS_PAIRES, -10, 0), -1e9)


if __name__ == "__main__":
    unittest.main()
