#!/usr/bin/env perl
# Fails when a class, struct, union or enum is defined twice under the same qualified name in src/.
# Each header "owning" its own copy of a type is an ODR violation: the linker keeps one inline copy
# for both, and one of the users silently runs the other's code.
# Usage: tools/check-unique-names.pl [SRC_DIR]   (default: the src/ beside this script)
use strict;
use warnings;
use File::Basename qw(dirname);
use File::Find qw(find);

my $root = shift // dirname(__FILE__) . '/../src';
my @files;
find(sub { push @files, $File::Find::name if /\.(h|hpp|cpp)$/ }, $root);

my %where;  # qualified name -> list of "file:line"
for my $file (sort @files) {
  open(my $in, '<', $file) or die "$file: $!\n";
  local $/;
  my $text = <$in>;
  close $in;
  # Blank out comments, string and character literals and preprocessor lines, keeping newlines.
  $text =~ s{(//[^\n]*|/\*.*?\*/|R"([^(]*)\(.*?\)\2"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'|^[ \t]*\#[^\n]*(?:\\\n[^\n]*)*)}
            { my $m = $1; $m =~ tr/\n//cd; ' ' . $m }gmse;

  my @scope;            # one entry per open brace: ['ns'|'type'|'other', name]
  my $pending;          # what the next '{' opens
  my $line = 1;
  while ($text =~ /\G(?:(\n)|([ \t\r]+)|(\{)|(\})|(;)|\b(namespace)\b\s*((?:[A-Za-z_]\w*(?:::)?)*)|\b(class|struct|union|enum)\b|(.))/gcs) {
    if (defined $1) { $line++; next }
    next if defined $2;
    if (defined $3) {
      push @scope, $pending // ['other', ''];
      $pending = undef;
      next;
    }
    if (defined $4) { pop @scope; $pending = undef; next }
    if (defined $5) { $pending = undef; next }
    if (defined $6) {
      my $name = $7 eq '' ? "(anonymous in $file)" : $7;
      $pending = ['ns', $name];
      next;
    }
    if (defined $8) {
      my $start = pos($text);
      # enum class / enum struct, attributes, then the name.
      $text =~ /\G(?:\s+(?:class|struct)\b)?(?:\s*\[\[.*?\]\])*\s*([A-Za-z_]\w*)\s*(?:final\b\s*)?/gcs or next;
      my $name = $1;
      my $after = pos($text);
      # A definition has a body; skip declarations, specialisations and template parameters.
      if ($text =~ /\G(?=[:{])/gc && substr($text, $after) =~ /^[^;{]*\{/s && substr($text, $after, 2) ne '::') {
        next if grep { $_->[0] eq 'other' } @scope;  # a type local to a function
        my $qualified = join('::', map { $_->[1] } @scope, [undef, $name]);
        my $def_line = $line + (substr($text, $start, $after - $start) =~ tr/\n//);
        push @{ $where{$qualified} }, "$file:$def_line";
        $pending = ['type', $name];
      }
      pos($text) = $after;
      next;
    }
    # Any other character: a brace that follows opens something that is neither a namespace nor a type.
    $pending = undef if defined $9 && $9 ne ':' && !(defined $pending && $pending->[0] eq 'type');
  }
}

my $status = 0;
for my $name (sort keys %where) {
  my @places = @{ $where{$name} };
  next if @places < 2;
  print "$name is defined ", scalar(@places), " times: ", join(', ', @places), "\n";
  $status = 1;
}
exit $status;
