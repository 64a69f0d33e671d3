#!/usr/bin/env bash
# Checks a built mirvane .deb: that lintian finds no error and no warning in it,
# its control fields, that it holds both programs with their manual pages, the
# desktop entry, the icons (SVG and PNG in the usual sizes), the valid
# AppStream metainfo and the .lec file type, and that its declared
# dependencies are what dpkg-shlibdeps finds for the binaries and the PDF and
# video modules they load, and name the package of every library these link;
# and that the programs themselves link no FFmpeg library, which only the
# video module brings, nor the sound systems' (the sound module's) or LAME.
# Usage: tests/package/check_deb.sh PACKAGE.deb VERSION
set -euo pipefail
deb=$1
version=$2
fail() { echo "check_deb: $*" >&2; exit 1; }
[ -f "$deb" ] || fail "no package at $deb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Overrides live in the package's lintian-overrides file, each with its reason.
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || fail "lintian:
$(cat "$work/lintian")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = mirvane ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
# Read whole before grep: with pipefail, grep -q leaving early would fail the writer.
info=$(dpkg-deb --info "$deb")
grep -q '^ Description: ' <<<"$info" || fail "no description"

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for path in ./usr/bin/mirvane ./usr/bin/mirvane-cli ./usr/share/applications/mirvane.desktop \
            ./usr/share/icons/hicolor/scalable/apps/mirvane.svg \
            ./usr/share/icons/hicolor/scalable/mimetypes/application-x-mirvane-lecture.svg \
            ./usr/share/mime/packages/mirvane-mime.xml \
            ./usr/share/mirvane/translations/mirvane_de.qm \
            ./usr/share/man/man1/mirvane.1.gz ./usr/share/man/man1/mirvane-cli.1.gz \
            ./usr/share/metainfo/io.github.mirvane.Mirvane.metainfo.xml \
            ./usr/share/doc/mirvane/copyright ./usr/share/doc/mirvane/changelog.gz; do
  grep -qxF "$path" <<<"$contents" || fail "the package does not hold $path"
done
for size in 16 22 24 32 48 64 128 256; do
  for icon in apps/mirvane mimetypes/application-x-mirvane-lecture; do
    path=./usr/share/icons/hicolor/${size}x${size}/$icon.png
    grep -qxF "$path" <<<"$contents" || fail "the package does not hold $path"
  done
done
# Nothing outside /usr: a package never writes into /etc, /home or the build's own folders.
if grep -v '^\./usr/' <<<"$contents" | grep -vx '\./' >/dev/null; then
  fail "files outside /usr: $(grep -v '^\./usr/' <<<"$contents" | grep -vx '\./' | tr '\n' ' ')"
fi

dpkg-deb -x "$deb" "$work/root"
desktop="$work/root/usr/share/applications/mirvane.desktop"
grep -qx 'Exec=mirvane %f' "$desktop" || fail "the desktop entry does not start mirvane"
grep -q 'MimeType=application/x-mirvane-lecture;' "$desktop" || fail "the desktop entry does not open lectures"
grep -q 'type="application/x-mirvane-lecture"' "$work/root/usr/share/mime/packages/mirvane-mime.xml" ||
  fail "the file type is not the desktop entry's"
metainfo="$work/root/usr/share/metainfo/io.github.mirvane.Mirvane.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream" 2>&1 || fail "the metainfo is not valid:
$(cat "$work/appstream")"
grep -q '<launchable type="desktop-id">mirvane.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not name the desktop entry"
# Each PNG is the size its folder says.
for size in 16 22 24 32 48 64 128 256; do
  png="$work/root/usr/share/icons/hicolor/${size}x${size}/apps/mirvane.png"
  [ "$(od -An -tu4 --endian=big -j16 -N8 "$png" | tr -s ' ')" = " $size $size" ] ||
    fail "$png is not ${size}x${size}"
done
for page in mirvane mirvane-cli; do
  zcat "$work/root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH \"\?${page^^}\"\? \"\?1" ||
    fail "the manual page of $page is not one of section 1"
done

# Package names of a Depends line, versions and alternatives' bars dropped, sorted.
names() { tr ',|' '\n\n' | sed -e 's/(.*)//' -e 's/^ *//' -e 's/ *$//' | grep -v '^$' | sort -u; }
declared=$(field Depends | names)

mkdir -p "$work/root/debian"
printf 'Source: mirvane\n\nPackage: mirvane\nArchitecture: any\n' >"$work/root/debian/control"
binaries="usr/bin/mirvane usr/bin/mirvane-cli usr/lib/mirvane/mirvane_pdf.so usr/lib/mirvane/mirvane_video.so
          usr/lib/mirvane/mirvane_sound.so"
for binary in $binaries; do [ -f "$work/root/$binary" ] || fail "the package holds no $binary"; done
found=$(cd "$work/root" && dpkg-shlibdeps -O $(printf -- '-e %s ' $binaries) 2>/dev/null |
        sed -n 's/^shlibs:Depends=//p' | names)
[ -n "$found" ] || fail "dpkg-shlibdeps found nothing"
# What the program loads without linking it is declared on top.
loaded="qt6-qpa-plugins libmp3lame0"
expected=$(printf '%s\n' "$found" $loaded | sort -u)
if [ "$declared" != "$expected" ]; then
  fail "Depends differs from what dpkg-shlibdeps finds (plus $loaded):
$(diff <(echo "$expected") <(echo "$declared") || true)"
fi

# And every library the binaries link comes from a package that is declared.
for binary in $binaries; do
  for soname in $(readelf -d "$work/root/$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    owners=$(dpkg -S "*/$soname" 2>/dev/null | sed 's/:.*//' | tr ',' '\n' | sed 's/^ *//' | sed 's/:.*//' | sort -u)
    [ -n "$owners" ] || fail "no installed package provides $soname, which $binary links"
    ok=0
    for owner in $owners; do
      grep -qxF "$owner" <<<"$declared" && ok=1
    done
    [ $ok -eq 1 ] || fail "$binary links $soname from $(echo $owners), which Depends does not name"
  done
done
for program in usr/bin/mirvane usr/bin/mirvane-cli; do
  ffmpeg=$(readelf -d "$work/root/$program" | sed -n 's/.*(NEEDED).*\[\(lib\(av\|sw\)[a-z]*\.so[.0-9]*\)\]/\1/p')
  [ -z "$ffmpeg" ] || fail "$program links $(echo $ffmpeg): only the video module may"
  sound=$(readelf -d "$work/root/$program" | sed -n 's/.*(NEEDED).*\[\(lib\(pulse\|asound\|jack\|mp3lame\)\.so[.0-9]*\)\]/\1/p')
  [ -z "$sound" ] || fail "$program links $(echo $sound): only the sound module may, and LAME is loaded"
done
echo "check_deb: $deb passes lintian and holds the programs, manual pages, desktop entry, icons, metainfo and file type; Depends names what the binaries link"
