#!/usr/bin/env bash
# Cuts the colour emoji the pages show out of Debian's Noto Color Emoji, so they render on
# machines without an emoji font (minimal installs, containers, remote X) instead of as
# empty boxes. The subset is committed: run this after adding an emoji to the pages
# (`scripts/bootstrap emoji` installs its tools); a unit test says when it is needed.
set -euo pipefail
cd "$(dirname "$0")"
source_font=/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf
code_points=$(cd ../.. && npx tsx --eval "
import { emojiCodePoints } from './styles/fonts/emojiCodePoints.ts';
console.log(emojiCodePoints(['views', 'state']).map((c) => 'U+' + c.toString(16)).join(','));")
/usr/bin/python3 -m fontTools.subset "$source_font" --unicodes="$code_points" \
    --flavor=woff2 --output-file=calidra-emoji.woff2 --layout-features='*' --no-hinting
echo "$code_points" | tr ',' '\n' > emoji-subset.txt
echo "calidra-emoji.woff2: $(wc -l < emoji-subset.txt) code points, $(stat -c %s calidra-emoji.woff2) bytes"
