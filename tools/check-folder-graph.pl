#!/usr/bin/env perl
# Fails when the folders under src/game and src/platform include each other in a circle, or when
# src/platform (the engine) includes src/game. A folder is a subsystem (src/game/ui) or an engine
# module (src/platform/core); files right under src/game form the folder "game" itself.
# Prints each knot with one include line per edge, so the fix starts from a place.
# Usage: tools/check-folder-graph.pl [SRC_DIR] [--print]   (--print: the whole graph, one edge a line)
use strict;
use warnings;
use File::Basename qw(dirname);
use File::Find qw(find);

my $print = grep { $_ eq '--print' } @ARGV;
my ($root) = grep { $_ ne '--print' } @ARGV;
$root //= dirname(__FILE__) . '/../src';

# "game/ui/Menu.h" -> "game/ui"; "game/Register.h" -> "game"; other trees -> undef.
sub folder_of {
  my ($path) = @_;
  return undef unless $path =~ m{^(game|platform)/(.+)$};
  my ($tree, $rest) = ($1, $2);
  return $rest =~ m{^([^/]+)/} ? "$tree/$1" : $tree;
}

my @files;
for my $tree ('game', 'platform') {
  next unless -d "$root/$tree";
  find(sub { push @files, $File::Find::name if /\.(h|hpp|cpp)$/ }, "$root/$tree");
}

my %edges;   # from -> to -> "file:line"
my @problems;
for my $file (sort @files) {
  (my $rel = $file) =~ s{^\Q$root\E/}{};
  my $from = folder_of($rel);
  open(my $in, '<', $file) or die "$file: $!\n";
  while (my $text = <$in>) {
    next unless $text =~ /^\s*#\s*include\s*"([^"]+)"/;
    my $included = $1;
    my $to = folder_of($included);
    next unless defined $to && $to ne $from;
    my $place = "$rel:$.";
    $edges{$from}{$to} //= $place;
    push @problems, "$place: the engine includes the game (\"$included\"); src/platform knows nothing of src/game"
      if $from =~ m{^platform} && $to =~ m{^game};
  }
  close $in;
}

if ($print) {
  for my $from (sort keys %edges) { print "$from -> $_\n" for sort keys %{ $edges{$from} } }
}

# Strongly connected components (Tarjan): every component of more than one folder is a knot.
my ($index, %idx, %low, %on, @stack, @knots) = (0);
my %nodes = map { $_ => 1 } keys %edges, map { keys %$_ } values %edges;
sub visit {
  my ($v) = @_;
  $idx{$v} = $low{$v} = $index++;
  push @stack, $v;
  $on{$v} = 1;
  for my $w (sort keys %{ $edges{$v} // {} }) {
    if (!defined $idx{$w}) { visit($w); $low{$v} = $low{$w} if $low{$w} < $low{$v} }
    elsif ($on{$w}) { $low{$v} = $idx{$w} if $idx{$w} < $low{$v} }
  }
  return unless $low{$v} == $idx{$v};
  my @component;
  while (1) { my $w = pop @stack; $on{$w} = 0; push @component, $w; last if $w eq $v }
  push @knots, [sort @component] if @component > 1;
}
for my $v (sort keys %nodes) { visit($v) unless defined $idx{$v} }

for my $knot (@knots) {
  my %in = map { $_ => 1 } @$knot;
  push @problems, "include cycle between " . join(', ', @$knot) . ":";
  for my $from (@$knot) {
    for my $to (sort keys %{ $edges{$from} }) {
      push @problems, "  $from -> $to  ($edges{$from}{$to})" if $in{$to};
    }
  }
}

print STDERR "$_\n" for @problems;
exit(@problems ? 1 : 0);
