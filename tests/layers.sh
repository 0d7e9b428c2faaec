#!/bin/sh
# Fails on any #include "folder/..." in src/ that goes against the order of
# the layers in docs/layers.md: a folder includes only itself and the
# folders below it. Usage: layers.sh SOURCE_DIR
set -eu
src=${1:?usage: layers.sh SOURCE_DIR}/src
cd "$src"
find . -name '*.h' -o -name '*.cpp' | sort | perl -e '
    my @order = qw(files savestate tileset editor view palette overview app);
    my %rank = map { $order[$_] => $_ } 0 .. $#order;
    my $wrong = 0;
    while (my $file = <STDIN>) {
        chomp $file;
        $file =~ s{^\./}{};
        my ($folder) = $file =~ m{^([^/]+)/};
        next unless defined $folder;
        unless (exists $rank{$folder}) {
            print "src/$file: folder $folder is in no layer\n";
            $wrong = 1;
            next;
        }
        open(my $in, "<", $file) or die "src/$file: $!\n";
        while (my $line = <$in>) {
            next unless $line =~ m{^\s*#\s*include\s+"([^"/]+)/[^"]*"};
            my $to = $1;
            if (!exists $rank{$to}) {
                print "src/$file:$.: includes from $to, which is in no layer\n";
                $wrong = 1;
            } elsif ($rank{$to} > $rank{$folder}) {
                chomp $line;
                print "src/$file:$.: $folder may not include $to: $line\n";
                $wrong = 1;
            }
        }
        close $in;
    }
    exit $wrong;
'
