#!/usr/bin/env perl
# Fails when an include goes up the stack: src/app > src/game > src/platform (the engine includes
# neither, the game never includes the app), and inside src/game the subsystems stack in the order
# README.md declares under "Layout" ("stacked one way: foundation < analytics < ..."): a folder
# includes only folders before it. Files right under src/game (the registration list) form the
# folder "game" itself, below every subsystem. Folders that include each other in a circle fail
# too. A folder is a subsystem (src/game/ui), an engine module (src/platform/core) or src/app.
# Prints each problem with its include line, so the fix starts from a place.
# Usage: tools/check-folder-graph.pl [SRC_DIR] [--print]   (--print: the whole graph, one edge a line)
# The order is read from SRC_DIR/README.md, else SRC_DIR/../README.md; without either file only the
# trees and the circles are checked.
use strict;
use warnings;
use File::Basename qw(dirname);
use File::Find qw(find);

my $print = grep { $_ eq '--print' } @ARGV;
my ($root) = grep { $_ ne '--print' } @ARGV;
$root //= dirname(__FILE__) . '/../src';

# "game/ui/Menu.h" -> "game/ui"; "game/Register.h" -> "game"; "app/PlaySession.h" -> "app";
# other trees -> undef.
sub folder_of {
  my ($path) = @_;
  return 'app' if $path =~ m{^app/};
  return undef unless $path =~ m{^(game|platform)/(.+)$};
  my ($tree, $rest) = ($1, $2);
  return $rest =~ m{^([^/]+)/} ? "$tree/$1" : $tree;
}
sub tree_of { my ($folder) = @_; return (split m{/}, $folder)[0] }
my %tree_rank = (platform => 0, game => 1, app => 2);
my %tree_says = (platform => 'the engine', game => 'the game', app => 'the app');

# The declared order of the game's subsystems: folder -> rank (the root "game" folder is 0).
my ($order_file) = grep { -f } ("$root/README.md", "$root/../README.md");
my %rank;
my @problems;
if ($order_file) {
  open(my $readme, '<', $order_file) or die "$order_file: $!\n";
  while (my $text = <$readme>) {
    next unless $text =~ /stacked one way:\s*(.+?)\s*$/;
    my $i = 0;
    $rank{"game/$_"} = ++$i for split /\s*<\s*/, $1;
    $rank{game} = 0;
    last;
  }
  close $readme;
  push @problems, "$order_file: no \"stacked one way: a < b < ...\" line declares the order of src/game" unless %rank;
}

my @files;
for my $tree ('app', 'game', 'platform') {
  next unless -d "$root/$tree";
  find(sub { push @files, $File::Find::name if /\.(h|hpp|cpp)$/ }, "$root/$tree");
}

my %edges;   # from -> to -> "file:line"
my %unplaced;  # game folders the order does not name -> the first file seen
my %upward;    # from -> to: edges already reported as going up, left out of the circle search
for my $file (sort @files) {
  (my $rel = $file) =~ s{^\Q$root\E/}{};
  my $from = folder_of($rel);
  $unplaced{$from} //= $rel if %rank && tree_of($from) eq 'game' && !defined $rank{$from};
  open(my $in, '<', $file) or die "$file: $!\n";
  while (my $text = <$in>) {
    next unless $text =~ /^\s*#\s*include\s*"([^"]+)"/;
    my $included = $1;
    my $to = folder_of($included);
    next unless defined $to && $to ne $from;
    my $place = "$rel:$.";
    $edges{$from}{$to} //= $place;
    my ($from_tree, $to_tree) = (tree_of($from), tree_of($to));
    my $problem;
    if ($from_tree eq 'platform' && $to_tree eq 'game') {
      $problem = "$place: the engine includes the game (\"$included\"); src/platform knows nothing of src/game";
    } elsif ($tree_rank{$to_tree} > $tree_rank{$from_tree}) {
      $problem = "$place: $tree_says{$from_tree} includes $tree_says{$to_tree} (\"$included\"); src/$to_tree stacks above src/$from_tree";
    } elsif ($from_tree eq 'game' && $to_tree eq 'game' && defined $rank{$from} && defined $rank{$to}
             && $rank{$to} > $rank{$from}) {
      $problem = "$place: $from includes $to (\"$included\"), which stacks above it (README.md, Layout)";
    }
    next unless $problem;
    push @problems, $problem unless $upward{$from}{$to}++;
  }
  close $in;
}

push @problems, "$unplaced{$_}: $_ is not in the declared order of src/game (README.md, Layout)"
  for sort keys %unplaced;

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
  for my $w (grep { !$upward{$v}{$_} } sort keys %{ $edges{$v} // {} }) {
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
      push @problems, "  $from -> $to  ($edges{$from}{$to})" if $in{$to} && !$upward{$from}{$to};
    }
  }
}

print STDERR "$_\n" for @problems;
exit(@problems ? 1 : 0);
