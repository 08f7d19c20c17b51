#!/usr/bin/env bash
# Fairy-Max 5.0b (Debian's fairymax) as xboard's second engine, with the two commands it
# does not know taken out of its input. Fairy-Max parses any unknown command as a move
# into locals of main() that only a real move ever sets: "computer", which xboard sends
# at the start of every game, is the first such line, and it indexes the board with stack
# garbage and dies of SIGSEGV about one start in two (address randomisation decides). xboard
# then reports "Error writing to second chess program: Broken pipe" after Talvor's first
# move. Both commands only make Fairy-Max print "Error (unknown command)". Anything else
# passes line by line; if Fairy-Max still dies, grep dies on the next write and xboard sees it.
grep --line-buffered -v -E '^(computer|result)( |$)' | /usr/games/fairymax "$@"
